#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "core/types.h"
#include "produits/cout_revient_service.h"

class BoutonOccupe;
class QDialog;
class QLabel;
class QLineEdit;
class QStackedLayout;

// The form that changes one product of the branch: locally with its barcode cascade and the copies
// of the other branches, or through the account server in online-only mode. Takes the product's
// row (or the server's object) and leaves for a fresh catalogue.
class ModifierProduitScreen : public QWidget {
  Q_OBJECT
 public:
  enum class Portee { Annuler, Succursale, Toutes };

  explicit ModifierProduitScreen(const QVariantMap& produit, QWidget* parent = nullptr);
  ~ModifierProduitScreen() override;

  bool chargement() const { return _loading; }
  bool enregistrementEnCours() const { return _saving; }
  int nombreSuccursales() const { return _nbSuccursales; }
  const QStringList& categories() const { return _categories; }

  QCoro::Task<> _modifierProduit();
  // Something was changed since the product was shown: leaving asks first.
  bool saisieModifiee() const;
  // The "Information" dialog of the stock quantity.
  QDialog* _showInfoQuantite();

 Q_SIGNALS:
  void chargementTermine();
  void stockReelAffiche();
  void enregistrementTermine();

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QCoro::Task<> chargerReglagesEtDonnees();
  QCoro::Task<> _rafraichirStockReel();
  void _initControllers();
  QStringList saisies() const;
  QCoro::Task<> _quitter();
  void chargerPreferences();
  void _updatePrixGros();
  void choisirDate();
  QCoro::Task<Portee> _demanderPorteePrix();
  void _dire(const QString& message, bool erreur);

  Row _produit;
  QString _idm, _idsuc;
  bool _online = false, _gros = false, _fournisseurs = false, _emplacements = false, _fidelite = false,
       _parrainage = false;
  double _valeurPoint = 1;
  QString _devisePoint;
  QStringList _categories, _listeFournisseurs, _listeEmplacements;
  int _nbSuccursales = 1;
  bool _loading = true, _saving = false, _stockAffiche = false;
  std::shared_ptr<QList<ChargeRevient>> _charges;
  QStringList _saisiesInitiales;

  QStackedLayout* _pile = nullptr;
  QLineEdit *_nom, *_pa, *_pv, *_prixGros, *_uniteBase, *_contenant, *_qteParGros, *_qte, *_barcode,
      *_stocRisque, *_categorie, *_emplacement, *_pointAcheteur, *_pointParrain1, *_pointParrain2, *_point,
      *_fournisseur, *_nature, *_devise, *_remise, *_tva, *_dateExp;
  QWidget *_blocGros, *_blocEmplacement, *_blocParrainage, *_blocPoint, *_blocFournisseur;
  QLabel* _notePoints;
  BoutonOccupe* _modifier;
};
