#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"

class ModeleLignes;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct MembreTransfert;

// What a register's card shows, painted by the view (no widget per row).
struct CarteTransport {
  struct Puce {
    QString texte;
    QColor couleur;  // invalid: grey
  };
  QString icone;  // one glyph in the tile
  QColor couleur;
  QString titre;
  QList<Puce> puces;
  QStringList lignes;  // small lines under the chips
};

class CarteTransportDelegue : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using Contenu = std::function<CarteTransport(const Row&)>;
  // The number of small lines of a row's card: sizing every row must not build every card.
  using Lignes = std::function<int(const Row&)>;
  CarteTransportDelegue(ModeleLignes* modele, Contenu contenu, Lignes lignes, QObject* parent);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // The card's menu button in a card drawn in `rect`.
  static QRect boutonMenu(const QRect& rect);

 Q_SIGNALS:
  void menu(int rang, QPoint global);
  void ouvrir(int rang);

 private:
  ModeleLignes* _modele;
  Contenu _contenu;
  Lignes _lignes;
};

// The texts of one register.
struct TextesRegistre {
  QString nom;                                 // objectName, the class name
  QString colonneNom = QStringLiteral("nom");  // what names a row
  QString titre;
  QString indication;  // search hint
  QString vide;        // empty list without a query
  QString prefixeVide = QStringLiteral("Aucun résultat pour ");
  QString boutonAjouter;
  QString titreAjout, titreModification;
  QString titreDetails;  // sheet title when the row has no name
  QString question;      // deletion question
  QString consoleChargement;
  QString ajoute, modifie, supprime, requis;
  const MembreTransfert* membre = nullptr;
  QString libelleExporter = QStringLiteral("Exporter ");
  QString consoleSuppression = QStringLiteral("Erreur lors de la suppression: ");
  QString echecSuppression = QStringLiteral("Erreur lors de la suppression: ");
};

// How a register's page is laid out, where registers differ.
struct FormeRegistre {
  QString glyphe = QStringLiteral("⌕");  // the page of no row
  bool loupe = true;                     // in the search field
  int espacement = 10;                   // between the column's parts
  int espacementFormulaire = 8;
  // A long form scrolls in its card and shares the column with the list, 5 to 3.
  bool formulaireDefilant = false;
  int margeBasListe = 72;  // the last card scrolls clear of the round button
  bool details = true;     // a tap on a card opens its sheet; otherwise only its menu acts
};

// A register of the transport firm: title bar with the back arrow, logo and the Importer/Exporter
// menu, a search, an inline form, the cards, a details sheet, a deletion after a question. The
// registers give their rows, fields and words.
class RegistreTransportEcran : public QWidget {
  Q_OBJECT
 public:
  RegistreTransportEcran(TextesRegistre textes, QWidget* parent = nullptr, FormeRegistre forme = {});
  ~RegistreTransportEcran() override;

  const Rows& toutes() const { return _toutes; }
  const Rows& affichees() const { return _affichees; }
  bool chargement() const { return _chargement; }
  bool enLigne() const { return _enLigne; }
  bool formulaireOuvert() const;
  std::optional<qint64> idEdite() const { return _idEdite; }
  QListView* vue() const { return _vue; }

  QCoro::Task<> charger();
  void ouvrirFormulaire(const std::optional<Row>& ligne = std::nullopt);
  void fermerFormulaire();
  QCoro::Task<> enregistrer();
  QCoro::Task<> supprimer(qint64 id);
  void ouvrirDetails(const Row& ligne);
  // The card menu of a shown row, open.
  QMenu* menuCarte(int rang, QPoint global = {});

 protected:
  // Called once the base is built (virtuals reach the register from here on).
  void construire();
  virtual QCoro::Task<Rows> lire(bool enLigne) = 0;
  virtual Rows filtrer(const Rows& lignes, const QString& requete) const = 0;
  virtual void champs(QVBoxLayout* form) = 0;
  // Fills the fields from a row, or empties them (none).
  virtual void remplir(const std::optional<Row>& ligne) = 0;
  // The orange refusal of the fields, in the order checked; none when they may be saved.
  virtual std::optional<QString> refus() const = 0;
  virtual QCoro::Task<> ecrire(bool enLigne, std::optional<qint64> id) = 0;
  virtual QCoro::Task<> retirer(bool enLigne, qint64 id) = 0;
  virtual CarteTransport carte(const Row& ligne) const = 0;
  // Small lines under the chips of a row's card.
  virtual int lignesCarte(const Row&) const { return 1; }
  virtual QString titreDe(const Row& ligne) const = 0;
  // Only with FormeRegistre::details.
  virtual QList<QPair<QString, QString>> details(const Row&) const { return {}; }
  // The search field into the column; a register may set more beside or under it.
  virtual void placerRecherche(QVBoxLayout* colonne, QLineEdit* recherche);
  // Where the keyboard goes when the form opens; none: it stays.
  virtual QWidget* premierChamp() const { return nullptr; }

  void resizeEvent(QResizeEvent* e) override;

 private:
  void filtrerAffichage();
  void afficher();
  void setChargement(bool oui);

  TextesRegistre _t;
  FormeRegistre _forme;
  Rows _toutes, _affichees;
  QString _requete;
  bool _chargement = true;
  bool _enLigne = false;
  std::optional<qint64> _idEdite;
  int _generation = 0;
  ModeleLignes* _modele = nullptr;
  QListView* _vue = nullptr;
  QLineEdit* _recherche = nullptr;
  QFrame* _form = nullptr;
  QLabel* _iconeForm = nullptr;
  QLabel* _titreForm = nullptr;
  QPushButton* _sauver = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _texteVide = nullptr;
  QPushButton* _effacer = nullptr;
  QPushButton* _ajouter = nullptr;
};

// The operations every register gives, declared in one place for its protected section.
#define MERUVA_REGISTRE_TRANSPORT                                          \
  QCoro::Task<Rows> lire(bool enLigne) override;                           \
  Rows filtrer(const Rows& lignes, const QString& requete) const override; \
  void champs(QVBoxLayout* form) override;                                 \
  void remplir(const std::optional<Row>& ligne) override;                  \
  std::optional<QString> refus() const override;                           \
  QCoro::Task<> ecrire(bool enLigne, std::optional<qint64> id) override;   \
  QCoro::Task<> retirer(bool enLigne, qint64 id) override;                 \
  CarteTransport carte(const Row& ligne) const override;                   \
  QString titreDe(const Row& ligne) const override;
