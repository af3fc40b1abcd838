# Writes a form's description (a Qt Designer .ui file) as a C++ header of
# platform::TFormDescription, which every visual back end builds the form from.
#   cmake -DUI=FKorvane.ui -DOUT=FKorvane_form.h -DNAME=kForm1 -P FormDescription.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${UI} ui)

# The text of the first value element after <property name="NAME"> in block,
# or empty.
function(ui_property block name out)
  string(FIND "${block}" "<property name=\"${name}\"" at)
  if(at EQUAL -1)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${block}" ${at} -1 rest)
  string(REGEX MATCH "<(string|number|enum|bool|cstring)[^>]*>([^<]*)</" found "${rest}")
  set(value "${CMAKE_MATCH_2}")
  string(REPLACE "&lt;" "<" value "${value}")
  string(REPLACE "&gt;" ">" value "${value}")
  string(REPLACE "&quot;" "\"" value "${value}")
  string(REPLACE "&apos;" "'" value "${value}")
  string(REPLACE "&amp;" "&" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(ui_geometry block out)
  string(FIND "${block}" "<property name=\"geometry\"" at)
  string(SUBSTRING "${block}" ${at} -1 rest)
  set(numbers "")
  foreach(field x y width height)
    string(REGEX MATCH "<${field}>([0-9-]+)</${field}>" found "${rest}")
    list(APPEND numbers ${CMAKE_MATCH_1})
  endforeach()
  string(REPLACE ";" ", " numbers "${numbers}")
  set(${out} "${numbers}" PARENT_SCOPE)
endfunction()

# A C++ string literal of text.
function(cxx_string text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# "true" when value matches pattern, else "false"; "NOT" first reverses it.
function(cxx_match value pattern out)
  set(yes true)
  set(no false)
  if(pattern STREQUAL "NOT")
    set(yes false)
    set(no true)
    set(pattern "${ARGV2}")
    set(out "${ARGV3}")
  endif()
  if(value MATCHES "${pattern}")
    set(${out} ${yes} PARENT_SCOPE)
  else()
    set(${out} ${no} PARENT_SCOPE)
  endif()
endfunction()

# The form's own block runs to its first control; each control's to its </widget>.
string(FIND "${ui}" "<widget " form_at)
string(SUBSTRING "${ui}" ${form_at} -1 ui)
string(REGEX MATCH "^<widget class=\"[^\"]*\" name=\"([^\"]*)\"" found "${ui}")
set(form_name "${CMAKE_MATCH_1}")
string(SUBSTRING "${ui}" 1 -1 after)
string(FIND "${after}" "<widget " first_control)
math(EXPR first_control "${first_control} + 1")
string(SUBSTRING "${ui}" 0 ${first_control} form_block)
string(SUBSTRING "${ui}" ${first_control} -1 controls_text)

ui_geometry("${form_block}" form_geometry)
string(REGEX REPLACE "^[0-9-]+, [0-9-]+, " "" form_size "${form_geometry}")
ui_property("${form_block}" windowTitle caption)
cxx_string("${caption}" caption)
ui_property("${form_block}" fontName form_font)
cxx_string("${form_font}" form_font)
ui_property("${form_block}" fontPixelSize form_font_size)
if(form_font_size STREQUAL "")
  set(form_font_size 0)
endif()
ui_property("${form_block}" borderStyle border)
cxx_match("${border}" "bsDialog$" dialog_frame)
ui_property("${form_block}" position position)
cxx_match("${position}" "poScreenCenter$" centred)

# Stored properties of the form's components: <property name="A.B" stdset="0">.
set(properties "")
string(REGEX MATCHALL "<property name=\"[^\"]+\\.[^\"]+\" stdset=\"0\">" stored "${form_block}")
foreach(entry ${stored})
  string(REGEX MATCH "name=\"([^\"]+)\"" found "${entry}")
  set(property_name "${CMAKE_MATCH_1}")
  ui_property("${form_block}" "${property_name}" value)
  cxx_string("${property_name}" property_name)
  cxx_string("${value}" value)
  string(APPEND properties "    {${property_name}, ${value}},\n")
endforeach()

set(controls "")
while(1)
  string(FIND "${controls_text}" "<widget class=\"" at)
  if(at EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${controls_text}" ${at} -1 controls_text)
  string(FIND "${controls_text}" "</widget>" end)
  string(SUBSTRING "${controls_text}" 0 ${end} block)
  string(SUBSTRING "${controls_text}" ${end} -1 controls_text)
  string(REGEX MATCH "^<widget class=\"([^\"]*)\" name=\"([^\"]*)\"" found "${block}")
  set(class "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  if(class MATCHES "TButton$")
    set(kind Button)
  elseif(class MATCHES "TMemo$")
    set(kind Memo)
  else()
    message(FATAL_ERROR "${UI}: no back end makes a ${class} (${name})")
  endif()
  ui_geometry("${block}" geometry)
  ui_property("${block}" text text)
  cxx_string("${text}" text)
  ui_property("${block}" fontName font)
  cxx_string("${font}" font)
  ui_property("${block}" fontPixelSize font_size)
  if(font_size STREQUAL "")
    set(font_size 0)
  endif()
  ui_property("${block}" verticalScrollBarPolicy vertical)
  cxx_match("${vertical}" "AlwaysOn$" vertical)
  ui_property("${block}" horizontalScrollBarPolicy horizontal)
  cxx_match("${horizontal}" "AlwaysOn$" horizontal)
  ui_property("${block}" lineWrapMode wrap)
  cxx_match("${wrap}" NOT "NoWrap$" wrap)
  ui_property("${block}" tabChangesFocus tab_focus)
  cxx_match("${tab_focus}" NOT "^true$" want_tabs)
  string(APPEND controls "    {\"${name}\", platform::TControlKind::${kind}, ${geometry}, ${text}, ${font}, ${font_size}, "
                         "${vertical}, ${horizontal}, ${wrap}, ${want_tabs}},\n")
endwhile()

set(tab_order "")
string(REGEX MATCHALL "<tabstop>[^<]*</tabstop>" stops "${ui}")
foreach(stop ${stops})
  string(REGEX REPLACE "</?tabstop>" "" stop "${stop}")
  string(APPEND tab_order "    \"${stop}\",\n")
endforeach()

get_filename_component(ui_name ${UI} NAME)
file(WRITE ${OUT}.new "// Made from ${ui_name} at build time; edit that file instead.
#pragma once

#include \"FormDescription.h\"

namespace form_description {

inline constexpr platform::TControlDescription ${NAME}Controls[] = {
${controls}};

inline constexpr const char* ${NAME}TabOrder[] = {
${tab_order}};

inline constexpr platform::TStoredProperty ${NAME}Properties[] = {
${properties}};

inline constexpr platform::TFormDescription ${NAME} = {
    \"${form_name}\", ${caption}, ${form_size}, ${form_font}, ${form_font_size}, ${dialog_frame}, ${centred},
    ${NAME}Controls, ${NAME}TabOrder, ${NAME}Properties};

}  // namespace form_description
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
