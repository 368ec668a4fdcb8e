# The C-style function sets link by their plain names: every function that
# the admin, editor and console headers declare inside extern "C" must be a
# defined symbol of that name in its role's library, and none of them may
# appear there under a C++ (mangled) name as well.
#
# Arguments: NM (the toolchain's nm), ROLES (comma-separated) and, for each
# role, HEADER_<role> and LIBRARY_<role>.
string(REPLACE "," ";" ROLES "${ROLES}")
foreach(role IN LISTS ROLES)
  file(READ "${HEADER_${role}}" header)
  string(FIND "${header}" "extern \"C\" {" start)
  if(start LESS 0)
    message(FATAL_ERROR "${HEADER_${role}}: no extern \"C\" block")
  endif()
  string(SUBSTRING "${header}" ${start} -1 block)
  string(REGEX MATCHALL "\n(bool|int|void) +[APE][A-Za-z0-9_]*\\(" decls "${block}")
  set(names "")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE "^\n(bool|int|void) +([A-Za-z0-9_]+)\\($" "\\2" n "${d}")
    list(APPEND names "${n}")
  endforeach()
  list(LENGTH names count)
  if(count LESS 20)
    message(FATAL_ERROR "${HEADER_${role}}: only ${count} functions found")
  endif()

  execute_process(COMMAND "${NM}" -g --defined-only "${LIBRARY_${role}}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY_${role}}")
  endif()
  set(missing "")
  set(mangled "")
  foreach(n IN LISTS names)
    # A text symbol of exactly this name (a leading underscore on systems
    # that decorate C names).
    if(NOT symbols MATCHES "[ \n][Tt] _?${n}\n")
      list(APPEND missing "${n}")
    endif()
    # The Itanium and the mingw spelling of a C++ function of that name.
    string(LENGTH "${n}" len)
    if(symbols MATCHES "[ \n][Tt] _?_Z${len}${n}[A-Za-z_]")
      list(APPEND mangled "${n}")
    endif()
  endforeach()
  if(missing OR mangled)
    message(FATAL_ERROR "${role}: not plain: ${missing}; also mangled: ${mangled}")
  endif()
  message(STATUS "${role}: ${count} functions with their plain names")
endforeach()
