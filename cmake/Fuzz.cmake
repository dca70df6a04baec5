# The fuzz build: clang's libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer over everything, so a finding in any parser stops
# the run. Targets are in fuzz/; tools/run-fuzz.sh configures it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VARNEL_FUZZ needs clang (CC=clang CXX=clang++)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined,float-cast-overflow -fno-sanitize=vptr -fno-omit-frame-pointer
    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined,float-cast-overflow)
