# The browser build (emscripten): the libraries come from the prefix scripts/web-deps.sh fills, as
# static archives named by path (emcc would otherwise swap "-lSDL2_mixer" and friends for its own
# downloadable ports). There are no threads: the web client is the browser's fetch.
set(HOGLET_WEB_PREFIX "" CACHE PATH "The prefix scripts/web-deps.sh built the browser libraries into")
if(NOT HOGLET_WEB_PREFIX OR NOT EXISTS "${HOGLET_WEB_PREFIX}/lib/libSDL2.a" OR
   NOT EXISTS "${HOGLET_WEB_PREFIX}/lib/libqrencode.a")
  message(FATAL_ERROR "HOGLET_WEB_PREFIX must name the prefix scripts/web-deps.sh prints (no libSDL2.a or libqrencode.a in '${HOGLET_WEB_PREFIX}')")
endif()

# libc++ 13 keeps coroutines in std::experimental; the compat folder re-exports them as std.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/src/app/web/compat")

function(hoglet_web_library target archive)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_LINK_LIBRARIES "${HOGLET_WEB_PREFIX}/lib/${archive};${ARGN}"
    INTERFACE_INCLUDE_DIRECTORIES "${HOGLET_WEB_PREFIX}/include;${HOGLET_WEB_PREFIX}/include/SDL2")
endfunction()

hoglet_web_library(SQLite::SQLite3 libsqlite3.a)
hoglet_web_library(ZLIB::ZLIB libz.a)
hoglet_web_library(SDL2::SDL2 libSDL2.a)
hoglet_web_library(Unibreak::Unibreak libunibreak.a)
hoglet_web_library(SDL2_image::SDL2_image libSDL2_image.a SDL2::SDL2)
hoglet_web_library(Freetype::Freetype libfreetype.a)
hoglet_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a Freetype::Freetype SDL2::SDL2)
hoglet_web_library(SDL2_mixer::SDL2_mixer libSDL2_mixer.a SDL2::SDL2)
hoglet_web_library(QRencode::QRencode libqrencode.a)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${HOGLET_WEB_PREFIX}/include")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

set(HOGLET_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(HOGLET_BUILD_BENCH OFF CACHE BOOL "" FORCE)
set(HOGLET_BUILD_SERVER OFF CACHE BOOL "" FORCE)

# The page: hoglet.html from our shell, with hoglet.js (the runtime, and the page's own script from
# src/app/web/page/ with its texts), hoglet.wasm and hoglet.data (the assets, their sounds as Ogg
# Vorbis, the CJK font cut to the game's texts, and an optional settings file); beside them pages/
# (the privacy policy and the user agreement, served with the game), hoglet.css, hoglet.webmanifest,
# icons/, sw.js (the service worker) and a .br copy of each file that shrinks.
set(HOGLET_WEB_FONT "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc" CACHE FILEPATH "The CJK font the page's subset is cut from")
set(HOGLET_WEB_CONFIG "" CACHE FILEPATH "A settings file packed into the page as /config.json")
set(HOGLET_WEB_OUTPUT_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Where the page's files go")
find_program(HOGLET_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)

function(hoglet_web_page target)
  set(stage "${CMAKE_BINARY_DIR}/web-stage")
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/assets/*")
  file(GLOB_RECURSE text_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/*.cpp")
  set(config_args)
  if(HOGLET_WEB_CONFIG)
    set(config_args --config "${HOGLET_WEB_CONFIG}")
  endif()
  add_custom_command(OUTPUT "${stage}/stamp" "${stage}/page-texts.js"
    COMMAND "${HOGLET_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/web/stage_assets.py"
            --assets "${PROJECT_SOURCE_DIR}/assets" --sources "${PROJECT_SOURCE_DIR}/src"
            --font "${HOGLET_WEB_FONT}" --out "${stage}" --stamp "${stage}/stamp" ${config_args}
            --pages-out "${HOGLET_WEB_OUTPUT_DIR}/pages"
    DEPENDS ${asset_files} ${text_sources} ${HOGLET_WEB_CONFIG}
            "${PROJECT_SOURCE_DIR}/tools/web/stage_assets.py" "${PROJECT_SOURCE_DIR}/tools/font/subset_font.py"
    COMMENT "Laying out the page's files"
    VERBATIM)
  add_custom_target(${target}_files DEPENDS "${stage}/stamp")
  add_dependencies(${target} ${target}_files)

  set(shell "${PROJECT_SOURCE_DIR}/src/app/web/shell.html")
  # The page's script, in this order: its texts, then the page itself (it needs no inline script).
  set(page_dir "${PROJECT_SOURCE_DIR}/src/app/web/page")
  set(page_scripts "${stage}/page-texts.js" "${page_dir}/page.js" "${page_dir}/storage.js" "${page_dir}/fields.js")
  # Each repeated flag as one "SHELL:" item: CMake drops repeated options from a target's list.
  set(pre_js)
  foreach(script IN LISTS page_scripts)
    list(APPEND pre_js "SHELL:--pre-js \"${script}\"")
  endforeach()
  set(preload "SHELL:--preload-file \"${stage}/assets@/assets\"")
  if(HOGLET_WEB_CONFIG)
    list(APPEND preload "SHELL:--preload-file \"${stage}/config.json@/config.json\"")
  endif()
  # The page's sheet, manifest and service worker are laid beside it after each link (finish_page.py).
  set(web_dir "${PROJECT_SOURCE_DIR}/src/app/web")
  set(page_files "${web_dir}/hoglet.css;${web_dir}/hoglet.webmanifest;${web_dir}/sw.js;${web_dir}/start.js")
  set_target_properties(${target} PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY "${HOGLET_WEB_OUTPUT_DIR}"
                        LINK_DEPENDS "${shell};${web_dir}/library.js;${stage}/stamp;${page_scripts};${page_files}")
  target_link_options(${target} PRIVATE
    --shell-file "${shell}" ${preload} --use-preload-plugins ${pre_js} -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB -sMINIFY_HTML=0 -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=FS,ccall
    --js-library "${PROJECT_SOURCE_DIR}/src/app/web/library.js")
  # Then the rest of the folder: sheet, manifest, icons, the download's sizes in the page, the
  # service worker with this build's version, and the brotli copies hoglet-server sends.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${HOGLET_PYTHON}" "${PROJECT_SOURCE_DIR}/tools/web/finish_page.py" --out "${HOGLET_WEB_OUTPUT_DIR}"
            --web "${web_dir}" --icons "${PROJECT_SOURCE_DIR}/packaging/icons/hicolor"
    COMMENT "Finishing the page's folder (service worker, brotli copies)"
    VERBATIM)
endfunction()
