# Embeds the interface fonts and the translation tables in tarn_core. The fonts
# come from Debian's packages at build time (fonts-noto-core, fonts-noto-cjk,
# fonts-symbola) and are never kept in the repository; the Japanese face is
# taken out of the CJK collection and cut down to what Japanese text needs,
# the faces behind it to what it lacks (python3-fonttools).
# The bytes are pulled in by the assembler (.incbin), which costs no compile time.

set(TARN_SANS_REGULAR /usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
  CACHE FILEPATH "Sans-serif regular interface font")
set(TARN_SANS_BOLD /usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
  CACHE FILEPATH "Sans-serif bold interface font")
set(TARN_CJK_COLLECTION /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  CACHE FILEPATH "Noto Sans CJK collection holding the Japanese face")
set(TARN_SYMBOL_FONT /usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf
  CACHE FILEPATH "Symbola: signs and emoji as plain outlines")
foreach(f TARN_SANS_REGULAR TARN_SANS_BOLD TARN_CJK_COLLECTION TARN_SYMBOL_FONT)
  if(NOT EXISTS "${${f}}")
    message(FATAL_ERROR "${f}: ${${f}} is missing; run `make deps` (fonts-noto-core, fonts-noto-cjk, fonts-symbola)")
  endif()
endforeach()

# Debian's own interpreter first: it is the one python3-fonttools installs into.
find_program(TARN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TARN_PYTHON)
  find_program(TARN_PYTHON NAMES python3 REQUIRED)
endif()
execute_process(COMMAND "${TARN_PYTHON}" -c "import fontTools.subset"
  RESULT_VARIABLE tarn_fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(tarn_fonttools_missing)
  message(FATAL_ERROR "${TARN_PYTHON} cannot import fontTools; run `make deps` (python3-fonttools)")
endif()

set(TARN_EMBED_DIR ${CMAKE_BINARY_DIR}/embedded)
set(TARN_JP_FONT ${TARN_EMBED_DIR}/NotoSansJP-Regular.otf)
set(TARN_LOCALE_TABLE ${CMAKE_SOURCE_DIR}/src/ui/locale_table.txt)
set(TARN_MORE_LOCALES ${CMAKE_SOURCE_DIR}/src/ui/locale_more.txt)
file(MAKE_DIRECTORY ${TARN_EMBED_DIR})

add_custom_command(OUTPUT ${TARN_JP_FONT}
  COMMAND "${TARN_PYTHON}" ${CMAKE_SOURCE_DIR}/cmake/subset_jp.py
    ${TARN_CJK_COLLECTION} ${TARN_JP_FONT}.part
  COMMAND ${CMAKE_COMMAND} -E rename ${TARN_JP_FONT}.part ${TARN_JP_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/subset_jp.py ${TARN_CJK_COLLECTION}
  COMMENT "Cutting the Japanese face out of the Noto CJK collection"
  VERBATIM)

# Behind those two faces, for the characters they lack: the rest of the CJK
# face (Hangul, all of JIS X 0208 and X 0213, the CJK symbols), then signs and
# emoji in plain outlines. Each keeps only what the faces before it lack.
set(TARN_CJK_FONT ${TARN_EMBED_DIR}/NotoSansCJK-Supplement.otf)
set(TARN_SYMBOLS_FONT ${TARN_EMBED_DIR}/Symbola-Signs.ttf)
add_custom_command(OUTPUT ${TARN_CJK_FONT}
  COMMAND "${TARN_PYTHON}" ${CMAKE_SOURCE_DIR}/cmake/subset_fallback.py cjk
    ${TARN_CJK_COLLECTION} ${TARN_CJK_FONT}.part ${TARN_SANS_REGULAR} ${TARN_JP_FONT}
  COMMAND ${CMAKE_COMMAND} -E rename ${TARN_CJK_FONT}.part ${TARN_CJK_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/subset_fallback.py ${TARN_CJK_COLLECTION} ${TARN_SANS_REGULAR} ${TARN_JP_FONT}
  COMMENT "Cutting Hangul, the rest of JIS X 0208 / X 0213 and the CJK symbols out of the Noto CJK collection"
  VERBATIM)
add_custom_command(OUTPUT ${TARN_SYMBOLS_FONT}
  COMMAND "${TARN_PYTHON}" ${CMAKE_SOURCE_DIR}/cmake/subset_fallback.py symbols
    ${TARN_SYMBOL_FONT} ${TARN_SYMBOLS_FONT}.part ${TARN_SANS_REGULAR} ${TARN_JP_FONT} ${TARN_CJK_FONT}
  COMMAND ${CMAKE_COMMAND} -E rename ${TARN_SYMBOLS_FONT}.part ${TARN_SYMBOLS_FONT}
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/subset_fallback.py ${TARN_SYMBOL_FONT} ${TARN_SANS_REGULAR} ${TARN_JP_FONT}
    ${TARN_CJK_FONT}
  COMMENT "Cutting signs and emoji out of Symbola"
  VERBATIM)

configure_file(${CMAKE_SOURCE_DIR}/cmake/embedded_data.cpp.in
  ${TARN_EMBED_DIR}/embedded_data.cpp @ONLY)
set(tarn_embedded_files ${TARN_SANS_REGULAR} ${TARN_SANS_BOLD} ${TARN_JP_FONT} ${TARN_CJK_FONT} ${TARN_SYMBOLS_FONT}
  ${TARN_LOCALE_TABLE}
  ${TARN_MORE_LOCALES})
set_source_files_properties(${TARN_EMBED_DIR}/embedded_data.cpp PROPERTIES
  OBJECT_DEPENDS "${tarn_embedded_files}")
# The font file listed as a source makes the target wait for the custom command.
target_sources(tarn_core PRIVATE ${TARN_EMBED_DIR}/embedded_data.cpp ${TARN_JP_FONT} ${TARN_CJK_FONT}
  ${TARN_SYMBOLS_FONT})
