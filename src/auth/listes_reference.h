#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <functional>

// The firm's product categories and till-entry labels, refreshed from the server right after a
// sign-in. Never throws; a failure is logged.
struct RetoursListes {
  std::function<void(bool)> chargement;
  std::function<void(const QString&, int)> barre;
  std::function<void(const QString&)> toast;
};

class ListesReference {
 public:
  ListesReference() = delete;
  static const QString kCheminCategories;  // "/meruva/mob/recuperer_categories.php"
  static const QString kCheminLibelles;    // "/meruva/mob/recuperer_categories100.php"
  static constexpr int kDelaiRequeteMs = 10000;

  static QCoro::Task<> synchroniserCategories(RetoursListes retours);
  static QCoro::Task<> synchroniserCategoriesLibelles(RetoursListes retours);
};
