# Sanitizer builds live in their own build folders (see ./kelo test --sanitize).
if(KELO_SANITIZE AND KELO_TSAN)
    message(FATAL_ERROR "KELO_SANITIZE and KELO_TSAN cannot be combined")
endif()

if(KELO_SANITIZE)
    # Halt on the first report: a sanitizer finding is a failure, never a warning.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(KELO_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
