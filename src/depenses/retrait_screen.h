#pragma once

#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QDate>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "core/executor.h"
#include "core/types.h"
#include "depenses/contexte_retrait.h"

class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;
class QPushButton;
class RetraitSheet;

// The branch's live withdrawals, filtered by the search text without reading them again.
class RetraitsModele : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,
    MotifRole,
    ReseauRole,
    MontantRole,  // "#,##0.00" in French, a space and the currency
    DateIuRole,   // the date, and the number on a second line when there is one
    BeneficiaireRole,
  };
  explicit RetraitsModele(QObject* parent = nullptr);
  void setLignes(LignesBrutes lignes);
  void setRecherche(const QString& texteMinuscule);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The row as loaded (every column), for its voucher.
  Row ligne(int rang) const;
  qsizetype total() const { return _lignes.lignes.size(); }

 private:
  QString texte(qsizetype i, int colonne) const;
  void filtrer();
  LignesBrutes _lignes;
  QString _recherche;
  QList<int> _visibles;
  int _cId = -1, _cMotif = -1, _cReseau = -1, _cMontant = -1, _cDevise = -1, _cDate = -1, _cIu = -1,
      _cBenef = -1;
};

// A card per withdrawal or expense with its two buttons, drawn rather than built: a branch holds
// thousands. The model gives the roles of RetraitsModele; a beneficiary on two lines makes the card
// taller.
class RetraitsDelegue : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // A list view of such cards over the model, with this delegate.
  static QListView* vue(QWidget* parent, const QString& nom, QAbstractItemModel* modele);
  static RetraitsDelegue* de(QListView* vue);
  // The voucher list in `pile`, then its waiting ring: a card's delete button and the Delete key on the
  // chosen card ask `supprimer(id, parClavier)`, its print button `imprimer(rang)`.
  static QListView* liste(QStackedWidget* pile, const QString& nom, QAbstractItemModel* modele,
                          std::function<void(qint64, bool)> supprimer, std::function<void(int)> imprimer);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* e, QAbstractItemModel* m, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // Where the two buttons of a card drawn in `rect` lie.
  static std::pair<QRect, QRect> boutons(const QRect& rect);

 Q_SIGNALS:
  void supprimer(const QModelIndex& index);
  void imprimer(const QModelIndex& index);
};

// "Retraits": the money paid out to beneficiaries of transfer networks, on the local database
// whatever the device mode.
class RetraitScreen : public QWidget {
  Q_OBJECT
 public:
  explicit RetraitScreen(QWidget* parent = nullptr);
  ~RetraitScreen() override;

  using Contexte = ContexteRetrait;
  const Contexte& contexte() const { return _ctx; }
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe; }
  bool demarre() const { return _demarre; }
  RetraitsModele* modele() const { return _modele; }
  QListView* vue() const { return _vue; }
  // The network chosen last: every opening of the form starts from it.
  QString reseau() const { return _reseau; }
  void setReseau(const QString& r) { _reseau = r; }
  RetraitSheet* feuille() const;
  QStringList entreesMenu() const;

  void fetchDepenses();
  void setRecherche(const QString& texte);
  QCoro::Task<> changeDepenseStatus(qint64 id);
  // "Confirmer la suppression" from the button, "Confirmer l'action" from the Delete key.
  QCoro::Task<> confirmerSuppression(qint64 id, bool parClavier);
  RetraitSheet* showAddDepenseBottomSheet();
  void envoiDepenses();
  // Both dates, or nothing when the dialog is cancelled or a date is missing.
  QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPlageDates();
  // Writes the report and offers it; the working copy's path, empty when it failed.
  QCoro::Task<QString> _openSalesReport(QDate debut, QDate fin);
  QCoro::Task<> rapport();

 Q_SIGNALS:
  void listeChargee();
  void envoiTermine();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> demarrer();
  QCoro::Task<> envoyer();
  QCoro::Task<> imprimer(Row ligne);
  void montrer();

  Contexte _ctx;
  QString _reseau;
  bool _chargement = true;
  bool _occupe = false;
  bool _demarre = false;
  QPointer<RetraitSheet> _feuille;
  RetraitsModele* _modele = nullptr;
  QListView* _vue = nullptr;
  QToolButton* _menu = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QStackedWidget* _pile = nullptr;
  QWidget* _voileEnvoi = nullptr;
  QPushButton* _ajouter = nullptr;
};
