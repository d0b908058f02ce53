# Fuzz entries. Each NAME has fuzz/NAME.cpp (LLVMFuzzerTestOneInput), the sources it reads
# and a seed corpus in fuzz/corpus/NAME/. With XH_FUZZ they become libFuzzer programs
# (fuzz_NAME, clang only); otherwise the test suite replays each corpus through the same
# entry with a plain driver (fuzz_replay_NAME), so any compiler will do.
# game_script and game_tables run the whole game (library xh_game).
set(XH_FUZZ_NAMES csv_table rig script game_script game_tables)
set(XH_FUZZ_SOURCES_csv_table Scripts/core/CsvTable.cpp)
set(XH_FUZZ_SOURCES_rig platform/anim/Rig.cpp)
set(XH_FUZZ_SOURCES_script scene/automation/ScriptParse.cpp)
set(XH_FUZZ_LIBS_game_script xh_game)
set(XH_FUZZ_LIBS_game_tables xh_game)

foreach(name ${XH_FUZZ_NAMES})
  set(sources ${CMAKE_SOURCE_DIR}/fuzz/${name}.cpp)
  foreach(src ${XH_FUZZ_SOURCES_${name}})
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${src})
  endforeach()
  if(XH_FUZZ)
    set(target fuzz_${name})
    add_executable(${target} ${sources})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    set(target fuzz_replay_${name})
    add_executable(${target} ${sources} ${CMAKE_SOURCE_DIR}/fuzz/replay.cpp)
    add_test(NAME fuzz_corpus.${name} COMMAND ${target} ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
    if(XH_TEST_ENV)
      set_tests_properties(fuzz_corpus.${name} PROPERTIES ENVIRONMENT "${XH_TEST_ENV}")
    endif()
  endif()
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json ${XH_FUZZ_LIBS_${name}})
endforeach()
