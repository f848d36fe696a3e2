# One INTERFACE target carries the language level, defines and warnings of every
# target of ours, so a third-party target never inherits our -Werror.
add_library(pp_options INTERFACE)
target_compile_features(pp_options INTERFACE cxx_std_20)
target_compile_definitions(pp_options INTERFACE
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    _GLIBCXX_ASSERTIONS
    PULSEPANEL_VERSION="${PROJECT_VERSION}.0")

if(MSVC)
    target_compile_options(pp_options INTERFACE /W4 /WX)
else()
    target_compile_options(pp_options INTERFACE
        -Wall -Wextra -Wpedantic -Wold-style-cast -Wsuggest-override -Werror)
endif()

if(PULSEPANEL_SANITIZE)
    target_compile_options(pp_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(pp_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds a GoogleTest executable whose tests ctest discovers when it runs them
# (PRE_TEST), so executables that need a display are never started at build time.
include(GoogleTest)
function(pp_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pp_options GTest::gtest GTest::gtest_main ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        PULSEGEN_SIM_PATH="$<TARGET_FILE:pulsegen-sim>"
        PULSEPANEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_dependencies(${name} pulsegen-sim)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES
        PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300)
endfunction()

# Folders that hold a CMakeLists.txt are added on their own, so every area's
# tests and benchmarks live in a folder of their own without a shared list.
function(pp_add_subdirectories_with_lists)
    file(GLOB children LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
            add_subdirectory("${child}")
        endif()
    endforeach()
endfunction()

# A QTest executable of the widgets, run on the X display that `make test`
# provides through xvfb-run. SIMULATOR gives it the simulator's path.
function(pp_add_qtest name)
    cmake_parse_arguments(ARG "SIMULATOR" "TEST_NAME;LABEL" "SOURCES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE pp_options pulseui Qt6::Test)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    if(ARG_SIMULATOR)
        target_compile_definitions(${name} PRIVATE PULSEGEN_SIM_PATH="$<TARGET_FILE:pulsegen-sim>")
        add_dependencies(${name} pulsegen-sim)
    endif()
    add_test(NAME ${ARG_TEST_NAME} COMMAND ${name})
    set_tests_properties(${ARG_TEST_NAME} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=xcb")
endfunction()
