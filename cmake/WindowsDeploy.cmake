# tarvik_deploy_windows(<target>): after each build of the program, a folder
# <build>/<target>/ holds it with everything it needs to start on Windows
# (or under wine): the Qt libraries, the platform, image format and icon
# engine plugins, Qt's Russian texts and the mingw runtime. The program and
# the runtime are copied stripped; the Qt libraries were built stripped.
find_program(TARVIK_MINGW_STRIP NAMES ${TARVIK_MINGW_TRIPLE}-strip x86_64-w64-mingw32-strip REQUIRED)

function(tarvik_mingw_runtime_dll name out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" AND EXISTS /usr/${TARVIK_MINGW_TRIPLE}/lib/${name})
    set(path /usr/${TARVIK_MINGW_TRIPLE}/lib/${name})
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "mingw runtime ${name} not found")
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()

# Qt's Russian texts for its own dialogs. The cross Qt is built without its
# translations; the catalogue files are the same for every platform, so the
# ones of the installed Linux Qt of the same version serve.
set(TARVIK_QTBASE_RU /usr/share/qt5/translations/qtbase_ru.qm CACHE INTERNAL "Qt's Russian catalogue")
if(NOT EXISTS ${TARVIK_QTBASE_RU})
  message(FATAL_ERROR "${TARVIK_QTBASE_RU} is missing (package qttranslations5-l10n)")
endif()

# Copies them into <dir>/translations after each build of target, where the
# program looks beside itself.
function(tarvik_copy_qt_translations target dir)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/translations
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TARVIK_QTBASE_RU} ${dir}/translations/
    VERBATIM)
endfunction()

function(tarvik_deploy_windows target)
  set(dest ${CMAKE_BINARY_DIR}/${target})
  get_target_property(qt_core Qt5::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(qt_bin ${qt_core} DIRECTORY)
  get_filename_component(qt_prefix ${qt_bin} DIRECTORY)
  set(plugins ${qt_prefix}/plugins)

  set(commands
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dest}/platforms ${dest}/imageformats ${dest}/iconengines
    COMMAND ${TARVIK_MINGW_STRIP} -o ${dest}/$<TARGET_FILE_NAME:${target}> $<TARGET_FILE:${target}>)
  foreach(lib Core Gui Widgets Svg)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${qt_bin}/Qt5${lib}.dll ${dest}/)
  endforeach()
  foreach(plugin platforms/qwindows platforms/qoffscreen imageformats/qsvg imageformats/qico iconengines/qsvgicon)
    get_filename_component(folder ${plugin} DIRECTORY)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${plugins}/${plugin}.dll ${dest}/${folder}/)
  endforeach()
  foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    tarvik_mingw_runtime_dll(${dll} path)
    list(APPEND commands COMMAND ${TARVIK_MINGW_STRIP} -o ${dest}/${dll} ${path})
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
  tarvik_copy_qt_translations(${target} ${dest})
endfunction()
