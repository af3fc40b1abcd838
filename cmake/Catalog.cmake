# Compiles a gettext catalog (po/en.po) into C++: a table of its French
# texts and their English, sorted in strcmp's byte order for a binary search.
# Script mode alone, so that every build (native, MinGW, emscripten) makes it
# with the CMake it runs on and no tool of the host.
#   cmake -DPO=po/en.po -DOUT=catalog.cpp -P Catalog.cmake
# Fuzzy and obsolete entries, the header and untranslated texts are left out,
# as msgfmt leaves them out.
cmake_minimum_required(VERSION 3.25)
file(READ ${PO} po)
# A byte no catalog holds, for the stand-ins.
string(ASCII 2 x)

# List separators and brackets stand for themselves in the texts.
string(REPLACE ";" "${x}s" po "${po}")
string(REPLACE "[" "${x}l" po "${po}")
string(REPLACE "]" "${x}r" po "${po}")
string(REPLACE "\r" "" po "${po}")
string(REPLACE "\n" ";" lines "${po};")

# The bytes a PO string's body stands for, with the list's stand-ins put back.
function(po_text body out)
  string(REPLACE "\\\\" "${x}b" body "${body}")
  string(REPLACE "\\\"" "\"" body "${body}")
  string(REPLACE "\\n" "\n" body "${body}")
  string(REPLACE "\\t" "\t" body "${body}")
  string(REPLACE "${x}b" "\\" body "${body}")
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

function(restore text out)
  string(REPLACE "${x}s" ";" text "${text}")
  string(REPLACE "${x}l" "[" text "${text}")
  string(REPLACE "${x}r" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(count 0)
set(keys "")
set(field "")
set(fuzzy OFF)
set(id "")
set(str "")
set(line_number 0)
# Ends the entry read so far: kept when it is a translated, current text.
macro(end_entry)
  if(NOT field STREQUAL "" AND NOT fuzzy AND NOT id STREQUAL "" AND NOT str STREQUAL "")
    restore("${id}" id_literal)
    restore("${str}" str_literal)
    po_text("${id_literal}" id_bytes)
    string(HEX "${id_bytes}" key)
    if("${key}" IN_LIST keys)
      message(FATAL_ERROR "${PO}: the text \"${id_literal}\" has two entries")
    endif()
    list(APPEND keys "${key}")
    set(item_${count} "    {\"${id_literal}\",\n     \"${str_literal}\"},\n")
    list(APPEND sorted "${key}-${count}")
    math(EXPR count "${count} + 1")
  endif()
  set(field "")
  set(fuzzy OFF)
  set(id "")
  set(str "")
endmacro()

foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(line MATCHES "^#,.*fuzzy")
    end_entry()
    set(fuzzy ON)
  elseif(line MATCHES "^#" OR line STREQUAL "")
    if(NOT field STREQUAL "")
      end_entry()
    endif()
  elseif(line MATCHES "^msgid \"(.*)\"$")
    if(NOT field STREQUAL "")
      end_entry()
    endif()
    set(field id)
    set(id "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^msgstr \"(.*)\"$")
    set(field str)
    set(str "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^\"(.*)\"$" AND NOT field STREQUAL "")
    string(APPEND ${field} "${CMAKE_MATCH_1}")
  else()
    restore("${line}" shown)
    message(FATAL_ERROR "${PO}:${line_number}: not read: ${shown}")
  endif()
endforeach()
end_entry()
if(count EQUAL 0)
  message(FATAL_ERROR "${PO}: no translated text")
endif()

list(SORT sorted)
set(table "")
foreach(item IN LISTS sorted)
  string(REGEX REPLACE "^.*-" "" index "${item}")
  string(APPEND table "${item_${index}}")
endforeach()
get_filename_component(po_name ${PO} NAME)
file(WRITE ${OUT}.new "// Made from ${po_name} by cmake/Catalog.cmake: edit the catalog, not this.
#include \"Catalog.h\"

namespace platform::catalog {

const Entry kEntries[] = {
${table}};
const std::size_t kCount = sizeof kEntries / sizeof kEntries[0];

}  // namespace platform::catalog
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
