#include "features/onboarding/FirstProfileProvider.h"

namespace velto {

const NotifierProvider<FirstProfileNotifier> firstProfileProvider(QStringLiteral("firstProfileProvider"), Tag::Account);

}  // namespace velto
