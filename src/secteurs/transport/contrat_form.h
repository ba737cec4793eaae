#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <optional>

#include "core/types.h"
#include "secteurs/transport/contrat_location.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The contract form of a rental item, a sheet over the operations board: a new contract for an
// item that is not rented, a payment or a new duration on the running one, or its closing.
class ContratForm : public QDialog {
  Q_OBJECT
 public:
  ContratForm(Row item, std::optional<Row> contrat, QString idm, QString idSuc, QWidget* ecran);

  bool existant() const { return _contrat.has_value(); }
  const QDateTime& debut() const { return _debut; }
  const QDateTime& dateFinPrevue() const { return _fin; }
  const contratLocation::Montants& montants() const { return _montants; }
  // Shows it over the window at 90 % of its height.
  void ouvrir();

  void _updateDateFin();
  void _calculateTotal();
  QCoro::Task<> _saveContrat();
  // `confirme` stands for the question's answer in tests; none asks the user.
  QCoro::Task<> _cloturerContrat(std::optional<bool> confirme = std::nullopt);
  void setDebut(const QDateTime& debut);

 Q_SIGNALS:
  // A save without payment or a closing: the board closes the sheet and reloads.
  void termine();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  void construireUi();
  void _loadContratData();
  QCoro::Task<> choisirDebut();
  contratLocation::Saisie saisie() const;

  Row _item;
  std::optional<Row> _contrat;
  QString _idm, _idSuc;
  QString _type = QStringLiteral("individu");
  QDateTime _debut, _fin;
  contratLocation::Montants _montants;
  bool _enregistre = false;  // a save with payment went through: no second one from this form
  bool _occupe = false;
  int _saisieY = -1;

  QLineEdit *_nom = nullptr, *_tel = nullptr, *_adresse = nullptr, *_numeroPiece = nullptr,
            *_quantite = nullptr, *_caution = nullptr, *_paye = nullptr;
  QComboBox *_civilite = nullptr, *_piece = nullptr;
  QLabel *_libelleDebut = nullptr, *_libelleFin = nullptr, *_totalPrevu = nullptr, *_reste = nullptr,
         *_apres = nullptr, *_deja = nullptr, *_erreurNom = nullptr, *_erreurQuantite = nullptr;
  QPushButton *_individu = nullptr, *_societe = nullptr, *_enregistrer = nullptr;
  QWidget* _ligneCivilite = nullptr;
  QPointer<QWidget> _voile;
};
