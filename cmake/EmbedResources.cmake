function(embed_pictures dir out)
  file(WRITE ${out} "void registerEmbeddedPictures() {}\n")
endfunction()
