#pragma once

#include <QMap>
#include <QString>
#include <optional>

#include "core/types.h"
#include "vente/contexte_vente.h"

class Executor;

// The basket reads and writes of the local-network server terminal's sale screen and of the
// sell-by-amount screen, without widgets. Each write is one transaction with its stock steps.
// Failures are thrown as ErreurMeruva.
class VentesServeurService {
 public:
  static constexpr int kTaillePage = 50;
  static const QString kDepasseStock;  // "Quantité dépasse le stock disponible"

  using Contexte = ContexteVente;

  // One page of the product query, ordered by name; without a search (or an empty one), the plain list.
  static Rows pageProduits(Executor& db, const std::optional<QString>& recherche, int limite, int offset);
  // Open lines of every user of the branch with a positive quantity.
  static int nombreLignesOuvertes(Executor& db);
  // Every user's open amount per currency, net of discounts.
  static QMap<QString, double> chercherTotauxParDevise(Executor& db);
  // The signed-in user's open lines, as stored.
  static Rows lignesPanier(Executor& db);
  // 0.5, 0.25 or 1 after quantite_vente.
  static double pasQuantite();
  // The tap's check against the displayed stock.
  static bool stockInsuffisantPourTape(const Row& produit, double pas);

  // A tap: one step more on the user's line of the product, rewritten from the product row. Gives the
  // product's recomputed stock when it has one.
  static std::optional<double> ajouterParTape(const Row& produit, double pas);

  // The line editor's answer: the product's open lines of the user replaced by one line (none for a
  // quantity of 0). `trouve` is false when the product row is gone: nothing is then written.
  struct Remplacement {
    bool trouve = false;
    std::optional<double> stock;
  };
  static Remplacement enregistrerVente2(qint64 idProduit, bool gros, double quantite, double remise,
                                        double prix, double quantitePanier);

  // Deletes one open line; stock steps unless `sansEtapesStock`, the line is a service, or its product
  // row, barcode, firm or branch is missing.
  static std::optional<double> supprimerLigne(const Row& ligne, bool sansEtapesStock = false);

  // The sell-by-amount screen's add: the user's line of the product set to `quantite`.
  struct ProduitMontant {
    QString barcode, categorie, nature, nom;
    qint64 id = 0;
    double pa = 0, pv = 0, stock = 0, tva = 0, quantitePanier = 0;
  };
  enum class Ajout { Ecrit, StockInsuffisant };
  // `sansLigneProduit`: the device's product row with that id is not this product (client terminal).
  static Ajout ajouterParMontant(const ProduitMontant& p, double quantite, bool sansLigneProduit);
  // The user's open lines on this device (every status-3 line, whatever its quantity).
  static int nombreLignesUtilisateur(Executor& db);
};
