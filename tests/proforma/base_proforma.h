#pragma once

#include <QString>

#include "core/types.h"
#include "support/serveur_essai_fixture.h"

class Executor;
class QWidget;

// What a painted widget writes, read back from a PDF it is rendered into, blanks taken out.
QString texteDessine(QWidget* w);

// A migrated database, the stand-in server, and the signed-in user 42 of firm M1, branch S1.
class BaseProforma : public TestServeurEssai {
 protected:
  void SetUp() override;
  void TearDown() override;
  qint64 produit(const QString& nom, double pv = 10, double tva = 0,
                 const QString& devise = QStringLiteral("USD"), const QString& nature = QString());
  // An open line written by hand (another user's, another branch's...).
  qint64 ligne(qint64 idProduit, double qte, const QString& facture = QStringLiteral("42"),
               const QString& idSuc = QStringLiteral("S1"), double pv = 10);
  Rows lignes(const QString& where = QStringLiteral("1"), const QVariantList& args = {});
  void enLigne();
  Executor* db = nullptr;
};
