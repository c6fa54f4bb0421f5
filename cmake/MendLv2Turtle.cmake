# Mends the dsp.ttl that JUCE 7.0.5 writes into the LV2 bundle; runs after it.
#
#   cmake -DTTL=<bundle>/dsp.ttl -DLICENSE=<uri> -DHOMEPAGE=<uri> -P MendLv2Turtle.cmake
#
# - JUCE puts a choice's scale points at normalised positions (0, 1/6, ... 1)
#   while the parameter's range is its own (0 to 6), so hosts label and send
#   the wrong items. Each point moves to its own value: minimum + its index.
# - Whole-number bounds and defaults ("1") read as integers in Turtle, not as
#   the floats the ranges declare; they become decimals ("1.0").
# - The plug-in gains its licence and its project page.
#
# Running it again on a mended file changes nothing.

cmake_minimum_required(VERSION 3.22)

foreach(variable TTL LICENSE HOMEPAGE)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "MendLv2Turtle.cmake needs -D${variable}=...")
    endif()
endforeach()

file(READ "${TTL}" text)

string(REGEX REPLACE "(lv2:(minimum|maximum|default) -?[0-9]+)([ \t])" "\\1.0\\3" text "${text}")

# Each enumeration has one "lv2:scalePoint" list, after its bounds and before
# the block's closing "] .".
set(mended "")
while(TRUE)
    string(FIND "${text}" "lv2:scalePoint" at)
    if(at EQUAL -1)
        break()
    endif()

    string(SUBSTRING "${text}" 0 ${at} head)
    string(SUBSTRING "${text}" ${at} -1 text)
    string(REGEX MATCHALL "lv2:minimum [^ \t;]+" minima "${head}")
    string(REGEX MATCHALL "lv2:maximum [^ \t;]+" maxima "${head}")
    list(GET minima -1 minimum)
    list(GET maxima -1 maximum)
    string(REGEX REPLACE "^lv2:minimum (-?[0-9]+)\\.0$" "\\1" minimum "${minimum}")
    string(REGEX REPLACE "^lv2:maximum (-?[0-9]+)\\.0$" "\\1" maximum "${maximum}")
    if(NOT minimum MATCHES "^-?[0-9]+$" OR NOT maximum MATCHES "^-?[0-9]+$")
        message(FATAL_ERROR "${TTL}: an enumeration without whole-number bounds")
    endif()
    string(APPEND mended "${head}")

    string(FIND "${text}" "] ." end)
    string(SUBSTRING "${text}" 0 ${end} points)
    string(SUBSTRING "${text}" ${end} -1 text)

    set(index 0)
    while(TRUE)
        string(REGEX MATCH "rdf:value [^ ;]+" old "${points}")
        if(old STREQUAL "")
            break()
        endif()
        math(EXPR value "${minimum} + ${index}")
        string(FIND "${points}" "${old}" position)
        string(SUBSTRING "${points}" 0 ${position} before)
        string(LENGTH "${old}" length)
        math(EXPR position "${position} + ${length}")
        string(SUBSTRING "${points}" ${position} -1 points)
        string(APPEND mended "${before}rdf:value ${value}.0")
        math(EXPR index "${index} + 1")
    endwhile()
    string(APPEND mended "${points}")

    # Items one apart must span the range exactly, or the points mean nothing.
    math(EXPR last "${minimum} + ${index} - 1")
    if(NOT last EQUAL maximum)
        message(FATAL_ERROR "${TTL}: ${index} scale points do not fit the range ${minimum} to ${maximum}")
    endif()
endwhile()
string(APPEND mended "${text}")

if(NOT mended MATCHES "doap:license")
    string(REPLACE "\tdoap:name \"KELO\" ;\n"
                   "\tdoap:name \"KELO\" ;\n\tdoap:license <${LICENSE}> ;\n\tdoap:homepage <${HOMEPAGE}> ;\n"
                   mended "${mended}")
endif()

file(WRITE "${TTL}" "${mended}")
