#pragma once

// The modules the application loads on first use (core/ModuleLoader.h), with their entry points.
// Each module exports its entry point as an unmangled function; the module and the code that loads
// it both take the name and the type from here.

namespace tulvo {

class CodeDetecting;
class OCREngine;
class SpeechSynth;

namespace optional_modules {

// Text recognition: `OCREngine* tulvo_make_ocr_engine()`, the engine with Tesseract's own data folder.
inline constexpr char textRecognition[] = "tulvo-tesseract";
inline constexpr char textRecognitionEntry[] = "tulvo_make_ocr_engine";
using MakeOCREngine = OCREngine* (*)();

// Code reading: `CodeDetecting* tulvo_make_code_detector()`.
inline constexpr char codeReading[] = "tulvo-zxing";
inline constexpr char codeReadingEntry[] = "tulvo_make_code_detector";
using MakeCodeDetector = CodeDetecting* (*)();

// Speech: `SpeechSynth* tulvo_make_speech_synth()`, eSpeak NG speaking through the sound output;
// null when no sound output can be opened (or speech was started already in this process).
inline constexpr char speech[] = "tulvo-espeak";
inline constexpr char speechEntry[] = "tulvo_make_speech_synth";
using MakeSpeechSynth = SpeechSynth* (*)();

} // namespace optional_modules

} // namespace tulvo
