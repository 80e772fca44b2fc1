# Adds each listed folder that has a CMakeLists.txt; folders not written yet are skipped.
function(ortelan_add_folders)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory("${CMAKE_SOURCE_DIR}/${dir}" "${CMAKE_BINARY_DIR}/${dir}")
    endif()
  endforeach()
endfunction()

# A static library made of every source file in the current folder.
#   ortelan_folder_library(NAME ortelan_toolkit LIBS ...)
# LIBS that are not (yet) targets are left out, so a folder can name a layer that is still missing.
function(ortelan_folder_library)
  cmake_parse_arguments(A "" "NAME" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${A_NAME} STATIC ${sources})
  target_include_directories(${A_NAME} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${A_NAME} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  foreach(lib IN LISTS A_LIBS)
    if(TARGET ${lib})
      target_link_libraries(${A_NAME} PUBLIC ${lib})
    endif()
  endforeach()
endfunction()

# One GoogleTest executable made of every *.cpp in the current folder, registered with CTest.
#   ortelan_folder_tests(NAME toolkit_tests LIBS ortelan_toolkit [LABELS db] [ENV K=V ...] [FIXTURES name])
function(ortelan_folder_tests)
  cmake_parse_arguments(A "" "NAME;TIMEOUT" "LIBS;LABELS;ENV;FIXTURES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(${A_NAME} ${sources})
  target_link_libraries(${A_NAME} PRIVATE ortelan_test_main)
  foreach(lib IN LISTS A_LIBS)
    if(TARGET ${lib})
      target_link_libraries(${A_NAME} PRIVATE ${lib})
    endif()
  endforeach()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  add_test(NAME ${A_NAME} COMMAND ${A_NAME} --gtest_brief=1 --gtest_output=xml:${CMAKE_BINARY_DIR}/test-results/${A_NAME}.xml)
  set(env "QT_QPA_PLATFORM=offscreen"
          "ORTELAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
          "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/common/lsan.supp:print_suppressions=0"
          "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
          ${A_ENV})
  set_tests_properties(${A_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT})
  if(A_LABELS)
    set_tests_properties(${A_NAME} PROPERTIES LABELS "${A_LABELS}")
  endif()
  if(A_FIXTURES)
    set_tests_properties(${A_NAME} PROPERTIES FIXTURES_REQUIRED "${A_FIXTURES}")
  endif()
endfunction()
