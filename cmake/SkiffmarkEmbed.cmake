# skiffmark_embed(<target> <symbol> <file>): compiles <file> into <target> as
#   extern const char <symbol>[]; extern const std::size_t <symbol>Size;
# so that data files (texts, catalogues) ship inside the program.
function(skiffmark_embed target symbol file)
    get_filename_component(absolute "${file}" ABSOLUTE)
    set(output "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -DINPUT=${absolute} -DOUTPUT=${output} -DSYMBOL=${symbol}
                -P "${CMAKE_SOURCE_DIR}/cmake/SkiffmarkEmbedRun.cmake"
        DEPENDS "${absolute}" "${CMAKE_SOURCE_DIR}/cmake/SkiffmarkEmbedRun.cmake"
        COMMENT "Embedding ${file}"
        VERBATIM)
    target_sources(${target} PRIVATE "${output}")
endfunction()
