#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"
#include "produits/cout_revient_service.h"

// What the add-product form holds once its fields are read (numbers already read, texts trimmed).
struct SaisieProduit {
  QString produit;
  QString nature = QStringLiteral("Produit");
  QString categorie, emplacement, fournisseur, devise;
  double pa = 0, pv = 0, prixGros = 0, remise = 0, tva = 0, qte = 0, point = 0;
  double qteParGros = 1;
  QString uniteBase, uniteGros;
  QString barcode;     // empty: made by the system
  QString stocRisque;  // as typed: a whole number, else 0
  QString dateexp;
  double pointAcheteur = 0, pointParrain1 = 0, pointParrain2 = 0;  // sponsored scheme only
};

// The device's settings a creation reads at save time.
struct ContexteCreation {
  QString idm, idsuc, nom, email, idUtilisateur, devise;
  bool venteGros = false;
  bool parrainage = false;
  bool enLigne = false;
  static ContexteCreation courant();
};

// The identifiers and day of the opening stock entry, made once per save.
struct IdentifiantsEntree {
  QString numeroFacture, iu, num, date;
  QString iuProduit;  // the product's own key, which an online creation sends
  static IdentifiantsEntree nouveaux(const ContexteCreation& c, const QDateTime& maintenant);
};

// A deleted product of the branch that holds the barcode being created.
struct ProduitSupprime {
  qint64 id = 0;
  QString produit;
};

// Creating a product record: the barcode the system makes, the creation row, the opening entry,
// local creation and reinstatement in one transaction each, and the account server's calls.
class CreationProduit {
 public:
  static constexpr int kDelaiApiMs = 15000;
  static inline const QString kTableProduits = QStringLiteral("produits");
  static inline const QString kMotifRestauration = QStringLiteral("Restauration du produit");

  static int _calculateEAN13Checksum(const QString& texte);
  // "5" and yyMMddHHmmss cut to 12 digits, then its check digit; advanced past any code a product of
  // the firm on this device already holds.
  static QString _generateValidEAN13(const QString& idm);

  // The 28 columns of a creation, in the order the server reads them.
  static const QStringList& colonnesCreation();
  static QString idCategorieLocale(const QString& nom, const QString& idm);
  static Row ligneCreation(const SaisieProduit& s, const QString& barcode, const QString& idCategorie,
                           const ContexteCreation& c);
  // The opening "Entree" as the journal stores it.
  static Row entreeStock(const Row& ligne, qint64 idProduit, const ContexteCreation& c,
                         const IdentifiantsEntree& ids);
  // Members in the order given, as the server reads them.
  static QString json(const Row& valeurs, const QStringList& ordre);
  static const QStringList& colonnesMouvement();
  static const QStringList& colonnesMouvementCourt();

  // Local database.
  static std::optional<ProduitSupprime> supprimeLocal(const QString& barcode, const ContexteCreation& c);
  // Refuses a live name (case ignored) or barcode of the branch; gives the new row's id.
  static qint64 creerLocal(const Row& ligne, const ContexteCreation& c, const IdentifiantsEntree& ids,
                           const QList<ChargeRevient>& charges);
  static void restaurerLocal(qint64 id, const Row& ligne, const ContexteCreation& c,
                             const IdentifiantsEntree& ids, const QList<ChargeRevient>& charges);

  // Online-only mode.
  static QCoro::Task<QJsonObject> appelerLeServeur(QString action, ChampsFormulaire champs);
  // A failed call counts as none.
  static QCoro::Task<std::optional<ProduitSupprime>> supprimeEnLigne(Row ligne, ContexteCreation c);
  static QCoro::Task<> restaurerEnLigne(qint64 id, Row ligne, ContexteCreation c, IdentifiantsEntree ids,
                                        QList<ChargeRevient> charges);
  // Gives the server's id of the new product.
  static QCoro::Task<QString> creerEnLigne(Row ligne, ContexteCreation c, IdentifiantsEntree ids,
                                           QList<ChargeRevient> charges);
};
