# Checks the dependency rule of src/: a file includes only its own floor and the floors below it
# (base, l10n, records, state, storage, net, platform, nav, ui, features, app, lowest first), and
# a feature reaches another feature only through the headers that one names as its face
# (velto_feature_face in its CMakeLists.txt).
#   cmake -DSRC=<src folder> -DFACES_FILE=<file with the face headers> -P check_layering.cmake
file(READ ${FACES_FILE} FACES)
set(floors base l10n records state storage net platform nav ui features app)

function(floor_of path out_rank out_feature)
    string(REGEX MATCH "^[^/]+" top "${path}")
    list(FIND floors "${top}" rank)
    set(feature "")
    if(top STREQUAL "features")
        string(REGEX MATCH "^features/[^/]+" feature "${path}")
    endif()
    set(${out_rank} ${rank} PARENT_SCOPE)
    set(${out_feature} "${feature}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*.h ${SRC}/*.cpp)
set(violations "")
foreach(file IN LISTS files)
    floor_of("${file}" rank feature)
    if(rank EQUAL -1)
        list(LENGTH floors rank)  # main.cpp and the like stand above everything
    endif()
    file(STRINGS ${SRC}/${file} lines REGEX "^#include \"[^\"]+\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" included "${line}")
        floor_of("${included}" included_rank included_feature)
        if(included_rank EQUAL -1)
            continue()  # generated headers and moc files, by their bare names
        endif()
        if(included_rank GREATER rank)
            list(APPEND violations "${file} includes ${included}, a higher floor")
        elseif(feature AND included_feature AND NOT feature STREQUAL included_feature)
            list(FIND FACES "${included}" face)
            if(face EQUAL -1)
                list(APPEND violations "${file} includes ${included}, which is not the face of ${included_feature}")
            endif()
        endif()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "The dependency rule is broken:\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "${count} files follow the dependency rule")
