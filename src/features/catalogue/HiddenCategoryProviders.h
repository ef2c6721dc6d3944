// The categories a viewer profile hides, the set of their ids, every category that could be
// hidden, and the actions that hide and show them.
#pragma once

#include "records/CategorySummary.h"
#include "records/HiddenCategoryInfo.h"
#include "state/Container.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

namespace velto {

using CategoryIdSet = QSet<QString>;

template <>
struct VariantOf<CategoryIdSet> {
    static QVariant convert(const CategoryIdSet& ids)
    {
        QStringList sorted(ids.begin(), ids.end());
        sorted.sort();
        return sorted;
    }
};

// Hides and shows categories of the profile in use, one by one or a whole kind at once (of
// every source, or of one). After a success the hidden list and its ids reload on their next
// read; a failure reaches the caller and leaves them as they were.
class HiddenCategoryActions {
public:
    HiddenCategoryActions() = default;
    explicit HiddenCategoryActions(Container* container) : m_container(container) {}

    QCoro::Task<> hide(QString categoryId) const;
    QCoro::Task<> unhide(QString categoryId) const;
    QCoro::Task<> hideAllByType(QString type) const;
    QCoro::Task<> unhideAllByType(QString type) const;
    QCoro::Task<> hideAllByTypeAndSource(QString type, QString sourceId) const;
    QCoro::Task<> unhideAllByTypeAndSource(QString type, QString sourceId) const;

    bool operator==(const HiddenCategoryActions& other) const { return m_container == other.m_container; }

private:
    QPointer<Container> m_container;
};

// GET "/profiles/{p}/hidden-categories" (never from the cache): "hidden".
extern const FutureProvider<HiddenCategoryList> hiddenCategoriesProvider;
// The ids of the hidden list.
extern const FutureProvider<CategoryIdSet> hiddenCategoryIdsProvider;
// GET "/profiles/{p}/categories" through the response cache: "categories".
extern const FutureProvider<CategorySummaryList> allCategoriesProvider;
extern const Provider<HiddenCategoryActions> hiddenCategoryActionsProvider;

}  // namespace velto
