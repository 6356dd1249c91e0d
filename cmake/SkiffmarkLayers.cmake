# skiffmark_layer(<folder> SOURCES <files> [BELOW <folders>] [LIBRARIES <targets>])
#   one static library skiffmark_<folder> per core folder, linking PRIVATE only
#   the folders below it that it uses and the outside libraries it needs.
function(skiffmark_layer folder)
    cmake_parse_arguments(LAYER "" "" "SOURCES;BELOW;LIBRARIES" ${ARGN})
    set(target skiffmark_${folder})
    add_library(${target} STATIC ${LAYER_SOURCES})
    # One include root, src/ ("core/crawl/SiteWalker.h"); the generated headers
    # (message names) sit under the same names in one folder every layer sees.
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC skiffmark_common)
    foreach(below IN LISTS LAYER_BELOW)
        target_link_libraries(${target} PRIVATE skiffmark_${below})
    endforeach()
    if(LAYER_LIBRARIES)
        target_link_libraries(${target} PRIVATE ${LAYER_LIBRARIES})
    endif()
    add_dependencies(${target} skiffmark_layer_check_${folder})
endfunction()

# skiffmark_layer_check(<name> <root> <folders, lowest first>)
#   fails the build when a file of a folder under <root> includes a folder
#   listed after it. Runs before any layer compiles.
function(skiffmark_layer_check name root)
    set(layers ${ARGN})
    foreach(folder IN LISTS layers)
        add_custom_target(skiffmark_layer_check_${folder}
            COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -DFOLDER=${folder} "-DLAYERS=${layers}"
                    -P "${PROJECT_SOURCE_DIR}/cmake/SkiffmarkLayerCheck.cmake"
            COMMENT "Checking the includes of ${folder}/"
            VERBATIM)
    endforeach()
endfunction()

# skiffmark_include_ban(<target> <root> <prefix> <reason>)
#   fails the build of <target> when a file under <root> includes a header
#   whose path starts with <prefix>.
function(skiffmark_include_ban target root prefix reason)
    add_custom_target(${target}_include_ban
        COMMAND "${CMAKE_COMMAND}" -DROOT=${root} -DPREFIX=${prefix} "-DREASON=${reason}"
                -P "${PROJECT_SOURCE_DIR}/cmake/SkiffmarkIncludeBanRun.cmake"
        COMMENT "Checking the includes of ${root}"
        VERBATIM)
    add_dependencies(${target} ${target}_include_ban)
endfunction()
