# torvik_export_headers(target folder [HEADERS file.h...])
# A target's headers are reached as "folder/file.h" through a directory in the build tree that
# holds only a link to its own folder. Users see it through target_link_libraries, so a target
# sees the headers of what it links and nothing else: an include of a folder it does not link
# fails to build. With HEADERS only the listed headers of the folder are linked, one by one, so the
# folder's subfolders (other targets' headers) stay hidden.
function(torvik_export_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS")
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  if(arg_HEADERS)
    # A build tree made when the whole folder was exported holds a link to the source folder
    # here; the header links must not be written through it into the sources.
    if(IS_SYMLINK ${root}/${folder})
      file(REMOVE ${root}/${folder})
    endif()
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(header IN LISTS arg_HEADERS)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${root}/${folder}/${header}
           SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# torvik_use_qt(target...): Qt's code generators (moc, rcc) for targets that use Qt.
function(torvik_use_qt)
  set_target_properties(${ARGN} PROPERTIES AUTOMOC ON AUTORCC ON)
endfunction()
