# Build script sample.
cmake_minimum_required(VERSION 3.20)
project(Kalvet VERSION 1.2.3 LANGUAGES CXX)

#[[ A bracket comment
    over lines ]]

option(KALVET_TESTS "Build the tests" ON)
set(SOURCES main.cpp util.cpp)
set(MESSAGE [=[a bracket argument with ]] inside]=])
set(PATH_WITH_ESCAPE "C:\\dir\\file \"quoted\" ${CMAKE_BINARY_DIR}")

if(KALVET_TESTS AND NOT DEFINED ENV{CI})
  enable_testing()
  foreach(test IN LISTS TESTS)
    add_test(NAME ${test} COMMAND ${test}_bin --flag)
  endforeach()
elseif(WIN32)
  message(STATUS "Windows: ${CMAKE_SYSTEM_NAME}")
else()
  message(WARNING "other")
endif()

function(add_helper name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Threads::Threads)
  target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wall>)
endfunction()

add_executable(kalvet ${SOURCES})
set_target_properties(kalvet PROPERTIES CXX_STANDARD 20 OUTPUT_NAME "kalvet-${PROJECT_VERSION}")
