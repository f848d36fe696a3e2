# The house's dependency arrows, checked on the sources: a file under src/
# includes headers of its own folder and of the folders below it, never of a
# folder above or beside it. Top to bottom:
#
#   ui → network and storage, side by side → settings → operation → link → platform
#
# and model, which is pure: every folder may include it, and it includes only
# itself. src/platform/gui/ belongs to platform. The network face and the
# storage both serve the window and neither uses the other. A folder that is
# not in the order stops the check, so a new folder gets its place before it
# gets files.
#
#   cmake -DSOURCE_DIR=<src> [-DALLOWED=<file>:<header>|...] -P CheckDownward.cmake
#
# ALLOWED names upward includes that stay until their owner moves them, as
# "operation/StatusPoll.cpp:settings/SystemSettings.h" (the header as found
# from src/, however the include spells it). One that is no longer
# there fails the check too, so the list cannot outlive its entries.

# IN_LIST and unquoted comparisons as the project's own CMake files have them.
cmake_minimum_required(VERSION 3.25)

# Bottom to top; folders of one level are joined by a comma.
set(order platform link operation settings "storage,network" ui)

if(NOT DEFINED SOURCE_DIR OR "${SOURCE_DIR}" STREQUAL "")
    message(FATAL_ERROR "CheckDownward: SOURCE_DIR not given")
endif()
string(REPLACE "|" ";" ALLOWED "${ALLOWED}")

# The rank of a folder in the order, "model" for the pure one, or "" when
# the folder has no place.
function(pp_rank folder out)
    if(folder STREQUAL "model")
        set(${out} model PARENT_SCOPE)
        return()
    endif()
    set(index 0)
    foreach(level IN LISTS order)
        string(REPLACE "," ";" folders "${level}")
        if(folder IN_LIST folders)
            set(${out} ${index} PARENT_SCOPE)
            return()
        endif()
        math(EXPR index "${index} + 1")
    endforeach()
    set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
if(NOT sources)
    message(FATAL_ERROR "CheckDownward: no source files below ${SOURCE_DIR}")
endif()

set(found 0)
set(seen_allowed)
foreach(source IN LISTS sources)
    if(NOT source MATCHES "^([^/]+)/")
        message(FATAL_ERROR "CheckDownward: src/${source} lies in no folder")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    pp_rank("${folder}" own)
    if(own STREQUAL "")
        message(FATAL_ERROR "CheckDownward: src/${folder}/ has no place in the order (${order}, model)")
    endif()
    get_filename_component(source_dir "${source}" DIRECTORY)
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
            continue()
        endif()
        set(bracket "${CMAKE_MATCH_1}")
        set(written "${CMAKE_MATCH_2}")
        # The file the compiler takes: a quoted name is looked for beside the
        # including file first, so "../settings/X.h" from link/ is settings/X.h
        # (a dot segment leaves the folder whether or not the file is there);
        # anything else is found from src/.
        set(resolved "${written}")
        if(bracket STREQUAL "\"" AND
           (written MATCHES "(^|/)\\.\\.?(/|$)" OR EXISTS "${SOURCE_DIR}/${source_dir}/${written}"))
            set(resolved "${source_dir}/${written}")
        endif()
        cmake_path(NORMAL_PATH resolved)
        set(header "${resolved}")
        if(NOT resolved STREQUAL written)
            set(header "${written} (${resolved})")
        endif()
        # Only the house's folders count; <QtCore/QString> is nobody's layer,
        # and neither is a file outside src/.
        if(NOT resolved MATCHES "^([^/]+)/")
            continue()
        endif()
        set(target_folder "${CMAKE_MATCH_1}")
        pp_rank("${target_folder}" target)
        if(target STREQUAL "")
            continue()
        endif()
        if(target STREQUAL "model")
            set(upward FALSE)
        elseif(own STREQUAL "model")
            set(upward TRUE)
        elseif(target GREATER own)
            set(upward TRUE)
        elseif(target EQUAL own AND NOT target_folder STREQUAL folder)
            set(upward TRUE) # beside, not below
        else()
            set(upward FALSE)
        endif()
        if(NOT upward)
            continue()
        endif()
        if("${source}:${resolved}" IN_LIST ALLOWED)
            list(APPEND seen_allowed "${source}:${resolved}")
            message("src/${source} includes ${header}: ${folder}/ may not use ${target_folder}/ (allowed for now)")
            continue()
        endif()
        message("src/${source} includes ${header}: ${folder}/ may not use ${target_folder}/")
        math(EXPR found "${found} + 1")
    endforeach()
endforeach()

foreach(entry IN LISTS ALLOWED)
    if(NOT entry IN_LIST seen_allowed)
        message("the allowed upward include ${entry} is gone: take it off the list")
        math(EXPR found "${found} + 1")
    endif()
endforeach()

list(LENGTH sources checked)
if(found GREATER 0)
    message(FATAL_ERROR "${found} upward include(s)")
endif()
list(LENGTH seen_allowed allowed_count)
message("${checked} files under src/ checked: no upward include but the ${allowed_count} allowed")
