# "BIN" data items: the demo tables, encoded at build time from their readable source in
# demo/ and written to ${TORVIK_BIN_DIR}/<id>.bin.
#
# For the Qt program: ${TORVIK_BIN_QRC} lists every item under the alias "bin/<id>", so that it
# reads as QFile(":/bin/<id>"). Linking the INTERFACE target torvik_bin_resources adds that
# resource file to a target built with AUTORCC and makes the target wait for the items.

set(TORVIK_BIN_DIR ${CMAKE_BINARY_DIR}/resources/bin)
set(TORVIK_DEMO_BIN_IDS 133 134 140 141 142 143)

set(torvik_demo_bin_files)
foreach(id ${TORVIK_DEMO_BIN_IDS})
  list(APPEND torvik_demo_bin_files ${TORVIK_BIN_DIR}/${id}.bin)
endforeach()

add_executable(torvik_write_bin_items ${CMAKE_CURRENT_LIST_DIR}/bin/write_bin_items.cpp)
target_link_libraries(torvik_write_bin_items PRIVATE torvik_demo_tables)

add_custom_command(
  OUTPUT ${torvik_demo_bin_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TORVIK_BIN_DIR}
  COMMAND torvik_write_bin_items ${TORVIK_BIN_DIR}
  DEPENDS torvik_write_bin_items
  COMMENT "Writing the demo tables' BIN items"
  VERBATIM)
add_custom_target(torvik_bin_items ALL DEPENDS ${torvik_demo_bin_files})

set(torvik_bin_qrc_entries "")
foreach(id ${TORVIK_DEMO_BIN_IDS})
  string(APPEND torvik_bin_qrc_entries "    <file alias=\"bin/${id}\">${TORVIK_BIN_DIR}/${id}.bin</file>\n")
endforeach()
set(TORVIK_BIN_QRC ${TORVIK_BIN_DIR}/bin_items.qrc CACHE INTERNAL "Qt resource file of the BIN data items")
file(CONFIGURE OUTPUT ${TORVIK_BIN_QRC}
  CONTENT "<RCC>\n  <qresource prefix=\"/\">\n@torvik_bin_qrc_entries@  </qresource>\n</RCC>\n"
  @ONLY)

add_library(torvik_bin_resources INTERFACE)
target_sources(torvik_bin_resources INTERFACE ${TORVIK_BIN_QRC})
add_dependencies(torvik_bin_resources torvik_bin_items)
