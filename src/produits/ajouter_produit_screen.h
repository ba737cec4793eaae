#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "core/serveur_client.h"
#include "core/types.h"
#include "produits/cout_revient_service.h"
#include "produits/creation_produit.h"
#include "produits/fiche_ajout_produit.h"
#include "ui/declarations_widgets.h"

class BoutonOccupe;

// The form that creates one product or service of the firm and branch: on the local database with
// its opening stock entry, or on the account server in online-only mode.
class AjouterProduitScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AjouterProduitScreen(QWidget* parent = nullptr);
  ~AjouterProduitScreen() override;

  bool enregistrementEnCours() const { return _saving; }
  // The opening (settings, lists, column upkeep) has ended.
  bool pret() const { return _pret; }
  const QList<ChargeRevient>& chargesEnAttente() const { return *_charges; }
  QMenu* menuOptions() const { return _menu; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 public:
  QCoro::Task<> _ajouterProduit();
  void _basculerOption(const QString& cle);
  QString _equivalencePoints() const;
  OptionsFicheProduit optionsFiche() const;
  void reinitialiserFormulaire();
  // Something typed that leaving would lose.
  bool saisieEnCours() const;
  void ouvrirScanner();
  void _composerCoutRevient();
  QCoro::Task<> _creerCategorieRapide();
  QCoro::Task<> _creerFournisseurRapide();
  QCoro::Task<> _creerEmplacementRapide();
  QCoro::Task<> fetchCategories();
  QCoro::Task<> fetchFournisseur();
  QCoro::Task<> fetchEmplacement();

 Q_SIGNALS:
  void enregistrementTermine();
  void pretChange();
  void creationRapideTerminee();

 private Q_SLOTS:
  void codeScanne(const QString& code);

 private:
  QCoro::Task<> _initializePrefs();
  void _loadSharedPreferences();
  QCoro::Task<> initt();
  void _debugShowLastProducts();
  void construireMenu();
  void majVisibilite();
  void _updatePrixGros();
  void majNature();
  void majFidelite();
  void choisirDate();
  QList<QLineEdit*> champsSaisis() const;
  QCoro::Task<> _quitter();
  // Reads the number fields: nothing when one holds a non-number, which it marks.
  std::optional<SaisieProduit> lireSaisie();
  QCoro::Task<bool> demanderRestauration(ProduitSupprime supprime, double qte);
  // Throws unless the server accepts the addition.
  QCoro::Task<> _callUrl(QString chemin, ChampsFormulaire champs);
  // Asks a name, has `creer` make the entry (it gives the name to select once `liste` is read again),
  // selects it and says how it went.
  struct CreationRapide;
  QCoro::Task<> _creationRapide(CreationRapide c, QComboBox* liste,
                                std::function<QCoro::Task<QString>(QString)> creer,
                                std::function<QStringList()> valeurs);
  QCoro::Task<QString> _ajouterCategorie(QString nom);
  QCoro::Task<QString> _ajouterFournisseur(QString nom);
  QCoro::Task<QString> _ajouterEmplacement(QString code);
  QCoro::Task<std::optional<QString>> _demanderNom(QString titre, QString libelle, QString indice,
                                                   QString aide);
  QString _nouvelIu() const;
  void _direResultat(const QString& message, bool erreur);
  void remplirListe(QComboBox* liste, const QStringList& valeurs, const QString& vide, const QString& choix);

  // Settings.
  QString _idm, _idsuc;
  bool _online = false;
  bool _gros = false, _fournisseurs = false, _emplacements = false, _fidelite = false, _parrainage = false;
  double _valeurPoint = 1;
  QString _devisePoint;

  Rows _categories;
  QStringList _listeFournisseurs, _listeEmplacements;
  std::shared_ptr<QList<ChargeRevient>> _charges;
  bool _saving = false;
  quint64 _demandeCategories = 0, _demandeFournisseurs = 0, _demandeEmplacements = 0;
  bool _pret = false;

  QMenu* _menu = nullptr;
  QLineEdit *_nom, *_pa, *_pv, *_prixGros, *_uniteBase, *_contenant, *_qteParGros, *_qte, *_barcode, *_tva,
      *_stocRisque, *_dateExp, *_remise, *_point, *_pointAcheteur, *_pointParrain1, *_pointParrain2;
  QComboBox *_nature, *_categorie, *_emplacement, *_fournisseur, *_devise;
  QWidget *_blocGros, *_blocEmplacement, *_blocFournisseur, *_blocFidelite, *_blocPoint, *_blocParrainage;
  QLabel *_notePoints, *_equivalence;
  BoutonOccupe* _enregistrer;
};
