# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) in its staging folder, after the
# install and before the .deb is made: what Debian asks of a package beyond
# the installed layout.
#   - the copyright file and a compressed changelog in /usr/share/doc/brevolin
#   - manual pages and the README compressed with gzip -9n (reproducible)
#   - the programs without their .comment and .note sections
#   - zsh's completion where Debian's zsh looks for packages' completions
#   - lintian's overrides, where lintian looks for a package's own
set(root ${CPACK_TEMPORARY_DIRECTORY}/usr)
if(NOT IS_DIRECTORY ${root})
  message(FATAL_ERROR "DebianPackage.cmake: no staging folder at ${root}")
endif()
set(doc ${root}/share/doc/brevolin)

file(COPY_FILE ${CPACK_BREVOLIN_COPYRIGHT} ${doc}/copyright)
file(COPY_FILE ${CPACK_BREVOLIN_SOURCE_DIR}/changelog ${doc}/changelog)
file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
file(COPY_FILE ${CPACK_BREVOLIN_SOURCE_DIR}/lintian-overrides ${root}/share/lintian/overrides/brevolin)

file(GLOB pages ${root}/share/man/man1/*.1)
foreach(file IN LISTS pages ITEMS ${doc}/changelog ${doc}/README.md)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()

foreach(program bin/brevolin bin/brevolin-cli libexec/brevolin/brevolin-png-render)
  if(EXISTS ${root}/${program})
    execute_process(COMMAND ${CPACK_BREVOLIN_STRIP} --remove-section=.comment
                            --remove-section=.note ${root}/${program} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "strip ${program} failed")
    endif()
  endif()
endforeach()

file(MAKE_DIRECTORY ${root}/share/zsh/vendor-completions)
file(RENAME ${root}/share/zsh/site-functions/_brevolin-cli
     ${root}/share/zsh/vendor-completions/_brevolin-cli)
file(REMOVE_RECURSE ${root}/share/zsh/site-functions)
