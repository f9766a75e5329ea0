# Version information resources for the Windows programs and libraries, all from the one
# version number of project() and the publisher below.
set(QUILLORA_PUBLISHER "Marnwick")

# quillora_add_version_info(target description): the target's file carries a version
# resource with this description (its file name taken from the target's output name).
function(quillora_add_version_info target description)
  if(NOT QUILLORA_WINDOWS)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  if(type STREQUAL "EXECUTABLE")
    set(QV_VI_FILE_TYPE VFT_APP)
    set(QV_VI_FILE_NAME ${output_name}.exe)
  else()
    set(QV_VI_FILE_TYPE VFT_DLL)
    set(QV_VI_FILE_NAME ${output_name}.dll)
  endif()
  set(QV_VI_INTERNAL_NAME ${output_name})
  set(QV_VI_DESCRIPTION "${description}")
  set(QV_VI_COMMA_VERSION "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version_info.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
