# The distribution's hardening flags for every program built here (the game and the server, as the
# Debian packages carry them): stack protector, fortified libc calls, read-only relocations bound at
# start (relro and now), position-independent executables. Where dpkg-buildflags exists they are
# taken from it (with every hardening feature on), so the build follows the distribution's own
# choice of them; only the hardening flags are taken, not its optimisation or debug flags, which the
# build type decides. Elsewhere the same set as Debian 12's is used.
set(HOGLET_HARDENING_COMPILE -fstack-protector-strong -Wformat -Werror=format-security)
set(HOGLET_HARDENING_FORTIFY -D_FORTIFY_SOURCE=2)
set(HOGLET_HARDENING_LINK -Wl,-z,relro -Wl,-z,now)

find_program(HOGLET_DPKG_BUILDFLAGS dpkg-buildflags)
if(HOGLET_DPKG_BUILDFLAGS)
  set(found_compile)
  set(found_fortify)
  set(found_link)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${HOGLET_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
    if(failed)
      continue()
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag ${flags})
      if(flag MATCHES "^-D_FORTIFY_SOURCE=")
        list(APPEND found_fortify ${flag})
      elseif(flag MATCHES "^-Wl,-z,(relro|now)$")
        list(APPEND found_link ${flag})
      elseif(flag MATCHES "^-f(stack-protector|stack-clash-protection|cf-protection)" OR
             flag MATCHES "^-mbranch-protection=" OR flag MATCHES "^-W(format|error=format-security)$")
        list(APPEND found_compile ${flag})
      endif()
    endforeach()
  endforeach()
  if(found_compile AND found_fortify AND found_link)
    list(REMOVE_DUPLICATES found_compile)
    set(HOGLET_HARDENING_COMPILE ${found_compile})
    set(HOGLET_HARDENING_FORTIFY ${found_fortify})
    set(HOGLET_HARDENING_LINK ${found_link})
  endif()
endif()

add_compile_options(${HOGLET_HARDENING_COMPILE})
# Fortified calls need the optimiser (glibc warns, and our warnings are errors, without it); a
# compiler that defines it itself (as some distributions' do) must not see it defined twice.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;${HOGLET_HARDENING_FORTIFY}>")
add_link_options(${HOGLET_HARDENING_LINK})
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
message(STATUS "Hardening: ${HOGLET_HARDENING_COMPILE} ${HOGLET_HARDENING_FORTIFY} ${HOGLET_HARDENING_LINK} -pie")
