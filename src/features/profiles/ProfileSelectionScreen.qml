// The profile choice: until it is built, the placeholder page, which an account without any
// source leaves for onboarding.
import QtQuick
import Velto

PlaceholderScreen {
    id: page

    OnboardingGate {
        route: page.route
    }
}
