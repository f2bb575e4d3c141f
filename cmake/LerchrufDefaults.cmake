# One interface target that every Lerchruf target links: language standard, warnings and Qt's
# safety defines, so that the whole tree is built the same way.
add_library(lerchruf_defaults INTERFACE)
add_library(Lerchruf::defaults ALIAS lerchruf_defaults)

target_compile_features(lerchruf_defaults INTERFACE cxx_std_20)
# Includes name their header from the source root: #include "core/AlarmManager.h".
target_include_directories(lerchruf_defaults INTERFACE ${PROJECT_SOURCE_DIR})
set(CMAKE_CXX_EXTENSIONS OFF)

target_compile_options(lerchruf_defaults INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wformat=2 -Wimplicit-fallthrough)
if(LERCHRUF_WERROR)
    target_compile_options(lerchruf_defaults INTERFACE -Werror)
endif()

target_compile_definitions(lerchruf_defaults INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_USE_QSTRINGBUILDER
    QT_DISABLE_DEPRECATED_UP_TO=0x060400
    LERCHRUF_VERSION="${PROJECT_VERSION}")

if(LERCHRUF_SANITIZE)
    target_compile_options(lerchruf_defaults INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(lerchruf_defaults INTERFACE -fsanitize=address,undefined)
endif()

if(LERCHRUF_FUZZ)
    target_compile_options(lerchruf_defaults INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(lerchruf_defaults INTERFACE -fsanitize=address,undefined)
endif()

