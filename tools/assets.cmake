# The build's resource folder, <build>/resources:
#   hd/    placeholder art made from assets/images.tsv, the pixel sidecars of
#          EF_PIXEL_SIDECARS, and the particle plists
#   data/  assets/data (level table and other data files)
#   <dir>/ every other folder of assets/
# Target ef_assets makes it. Run with -P this file copies the assets.

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DSRC=<assets> -DDST=<resources> -P assets.cmake
  file(MAKE_DIRECTORY ${DST}/hd)
  file(GLOB entries LIST_DIRECTORIES true ${SRC}/*)
  foreach(e ${entries})
    get_filename_component(n ${e} NAME)
    if(IS_DIRECTORY ${e})
      if(n STREQUAL "particles")
        file(GLOB plists ${e}/*)
        if(plists)
          file(COPY ${plists} DESTINATION ${DST}/hd)
        endif()
      else()
        file(COPY ${e} DESTINATION ${DST})
      endif()
    endif()
  endforeach()
  return()
endif()

set(EF_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
target_compile_definitions(ef_visuals PRIVATE EF_RESOURCE_DIR="${EF_RESOURCE_DIR}")

add_executable(ef_placeholder_art ${CMAKE_SOURCE_DIR}/tools/placeholder_art.cpp)
target_compile_options(ef_placeholder_art PRIVATE ${EF_WARNINGS})
target_link_libraries(ef_placeholder_art PRIVATE ef_visuals)

add_executable(ef_pixel_sidecar ${CMAKE_SOURCE_DIR}/tools/pixel_sidecar.cpp)
target_compile_options(ef_pixel_sidecar PRIVATE ${EF_WARNINGS})
target_link_libraries(ef_pixel_sidecar PRIVATE ef_visuals)

# The large images the first frame waits for: their pixels are decoded here,
# into a sidecar beside each PNG that the texture cache maps instead.
set(EF_PIXEL_SIDECARS Logo_Bg.png)

set(EF_ART_STAMP ${EF_RESOURCE_DIR}/hd/.placeholder_art.stamp)
add_custom_command(OUTPUT ${EF_ART_STAMP}
  COMMAND ef_placeholder_art ${CMAKE_SOURCE_DIR}/assets/images.tsv ${EF_RESOURCE_DIR}/hd
  COMMAND ef_pixel_sidecar ${EF_RESOURCE_DIR}/hd ${EF_PIXEL_SIDECARS}
  COMMAND ${CMAKE_COMMAND} -E touch ${EF_ART_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/images.tsv ef_placeholder_art ef_pixel_sidecar
  COMMENT "Making placeholder art"
  VERBATIM)
add_custom_target(ef_assets ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/assets -DDST=${EF_RESOURCE_DIR}
          -P ${CMAKE_SOURCE_DIR}/tools/assets.cmake
  DEPENDS ${EF_ART_STAMP}
  COMMENT "Copying assets"
  VERBATIM)
