// Voice input for the search field. The desktop has none: the one shared service is never
// started, and stopping it (as the search page does when it closes) does nothing.
#pragma once

namespace velto {

class SpeechRecognitionService {
public:
    static SpeechRecognitionService& shared();

    void stop() {}

private:
    SpeechRecognitionService() = default;
};

}  // namespace velto
