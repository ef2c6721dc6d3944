/*
 * Creates the one shared service on the first call of shared().
 */
#include "platform/SpeechRecognitionService.h"

namespace velto {

SpeechRecognitionService& SpeechRecognitionService::shared()
{
    static SpeechRecognitionService service;
    return service;
}

}  // namespace velto
