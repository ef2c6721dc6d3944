/*
 * Words the row's subtitle from the hidden-category list and has the hidden lists and catalogues
 * read again once the picker closes. The subtitle is worked out at each read; the subscription
 * only announces that it may differ.
 */
#include "features/settings/HiddenCategoriesController.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/catalogue/HiddenCategoryProviders.h"
#include "l10n/Localization.h"
#include "ui/widgets/SheetLauncher.h"

namespace velto {

namespace {

const QString kPickerSheet = QStringLiteral("features/settings/CategoryPickerSheet.qml");

}  // namespace

void HiddenCategoriesController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_hidden = m_container->listen(hiddenCategoriesProvider, [this] { emit subtitleChanged(); });
    emit subtitleChanged();
}

QString HiddenCategoriesController::subtitle() const
{
    const AppLocalizations t = pageLocalizations();
    if (!m_container)
        return t.prefsHiddenLoading();
    const AsyncValue<HiddenCategoryList> hidden = m_container->read(hiddenCategoriesProvider);
    if (hidden.hasError())
        return t.prefsHiddenLoadError();
    if (!hidden.hasValue())
        return t.prefsHiddenLoading();
    // Failure and loading have returned above, so there is a value to count here.
    const qsizetype n = hidden.value().size();
    if (n == 0)
        return t.prefsHiddenNone();
    if (n == 1)
        return t.prefsHiddenOne();
    return t.prefsHiddenMany(QString::number(n));
}

void HiddenCategoriesController::openPicker()
{
    if (!m_view || !m_container)
        return;
    // The callback captures a weak pointer to the container and not this controller, so the reload
    // still runs if the row is destroyed while the sheet is open.
    QPointer<Container> app(m_container);
    openSheet(m_view, kPickerSheet, {}, [app](const QVariant&) {
        if (app)
            reloadAfterPicker(*app);
    });
}

// Static, with the container passed in, so that the close callback can call it without a living
// controller.
void HiddenCategoriesController::reloadAfterPicker(Container& container)
{
    container.invalidate(hiddenCategoriesProvider);
    container.invalidate(hiddenCategoryIdsProvider);
    container.invalidate(catalogueProvider);
    container.invalidate(moviesCatalogueProvider);
    container.invalidate(seriesCatalogueProvider);
    container.invalidate(liveCatalogueProvider);
    container.invalidate(recentlyAddedMoviesProvider);
    container.invalidate(recentlyAddedSeriesProvider);
}

}  // namespace velto
