# skiffmark_message_ids(<target> <catalogue>): generates core/i18n/MessageIds.h from
# the catalogue's "<id> TAB name TAB <Name>" lines at build time, so that the
# code says Msg::ExecutionEnd, not 3138, and a name the catalogue lacks does not
# compile. The header lands in <build root>/generated, a public include folder of <target>.
function(skiffmark_message_ids target catalogue)
    get_filename_component(absolute "${catalogue}" ABSOLUTE)
    set(folder "${PROJECT_BINARY_DIR}/generated")
    set(output "${folder}/core/i18n/MessageIds.h")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -DINPUT=${absolute} -DOUTPUT=${output}
                -P "${CMAKE_SOURCE_DIR}/cmake/SkiffmarkMessageIdsRun.cmake"
        DEPENDS "${absolute}" "${CMAKE_SOURCE_DIR}/cmake/SkiffmarkMessageIdsRun.cmake"
        COMMENT "Generating message names from ${catalogue}"
        VERBATIM)
    add_custom_target(${target}_message_ids DEPENDS "${output}")
    add_dependencies(${target} ${target}_message_ids)
    target_sources(${target} PRIVATE "${output}")
    target_include_directories(${target} PUBLIC "${folder}")
endfunction()
