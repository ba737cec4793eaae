/*
 * Declares the fixture that stock tests derive from, with structs whose defaults describe an
 * ordinary row so that a test states only what matters to it. The structs stay plain aggregates,
 * which is what allows calls such as `mouvement({.barcode = "A", .qte = 4})`; adding a constructor
 * would break them.
 */
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

#include "core/types.h"
#include "support/fixtures.h"

class Executor;

// A migrated database with a few helpers to lay products, movements and sale lines of firm M1,
// branch S1 unless told otherwise.
class BaseStock : public TestDonnees {
 protected:
  void SetUp() override;

  struct Produit {
    // The QVariant fields let a test store a null or another type, as with a null `nature`.
    QVariant barcode;
    QVariant qte = 0.0;
    QVariant nature = QStringLiteral("Produit");
    double pa = 2;
    double pv = 3;
    QString idSuc = QStringLiteral("S1");
    QString idm = QStringLiteral("M1");
  };
  qint64 produit(const Produit& p);
  qint64 produit(const QString& barcode, double qte, const QString& nature = QStringLiteral("Produit"));

  struct Mouvement {
    QString barcode;
    QString operation = QStringLiteral("Entree");
    double qte = 0;
    QString date = QStringLiteral("2024-06-01");
    QVariant status = QStringLiteral("0");
    QString etat = QStringLiteral("ok");
    QString numeroLot{};
    QString dateExpiration{};
    // Left invalid, it keeps `new_qte` out of the insert.
    QVariant newQte{};
    QString idSuc = QStringLiteral("S1");
    QString idm = QStringLiteral("M1");
  };
  qint64 mouvement(const Mouvement& m);

  struct Vente {
    QString barcode;
    double qte = 0;
    QVariant nature = QStringLiteral("Produit");
    QVariant status = QStringLiteral("0");
    QVariant vendreSansStock = QStringLiteral("non");
    QString date = QStringLiteral("2024-06-01");
    QString etat = QStringLiteral("ok");
    QString numeroLot{};
    QVariant tableid{};
    QString idSuc = QStringLiteral("S1");
    QString idm = QStringLiteral("M1");
  };
  qint64 vente(const Vente& v);

  double qteProduit(const QString& barcode, const QString& idSuc = QStringLiteral("S1"));
  Row ligneProduit(const QString& barcode, const QString& idSuc = QStringLiteral("S1"));
  Rows reports(const QString& barcode, const QString& idSuc = QStringLiteral("S1"));
  int compte(const QString& sql, const QVariantList& args = {});

  // Null until SetUp has run; borrowed from the database service and not deleted here.
  Executor* db = nullptr;
};
