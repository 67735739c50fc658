// Anchors the fakes library; the doubles themselves live beside this file.
