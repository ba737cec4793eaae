#pragma once

#include <QDir>
#include <QWidget>

#include "base_proforma.h"
#include "core/types.h"
#include "ui/navigateur.h"
#include "ui/theme.h"

// The proforma fixture (user 42 of firm M1, branch S1) with the purchase-order pages and helpers.
class BaseBons : public BaseProforma {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A line written by hand: open (no supplier) or validated under `num`.
  qint64 ligneBon(const QString& produit, double qte, double pa, const QString& num = QStringLiteral("42"),
                  const QVariant& fournisseur = QVariant(), const QString& idm = QStringLiteral("M1"),
                  const QString& idSuc = QStringLiteral("S1"),
                  const QString& date = QStringLiteral("2026-12-17"));
  Rows bons(const QString& where = QStringLiteral("1"), const QVariantList& args = {});
  Rows fournisseurs(const QString& where = QStringLiteral("1"), const QVariantList& args = {});
  template <class T>
  T* courant(Navigateur& nav) {
    T* e = nullptr;
    attendreQue([&] { return (e = qobject_cast<T*>(nav.courant())) != nullptr; });
    return e;
  }
};

// Saves the widget in both themes under MERUVA_CAPTURES.
void capturerBon(QWidget* w, const QString& nom);
