#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

#include "core/types.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The local-network register's fee payment, the same dialog on both posts: the fee and school-year
// choosers read the post's own database; the serving post writes the row in its own `ventes` and keeps
// the pupil's paid total, a client post posts the row to the serving post and, once accepted, copies
// it into its own table. Then the receipt.
class DialoguePaiementReseau : public QDialog {
  Q_OBJECT
 public:
  static QStringList modesPaiement();

  // What the dialog asks of the register that opens it.
  struct Registre {
    std::function<QCoro::Task<bool>(Row ligne, QString anneeCourante)> enregistrerPaiement;
    std::function<void()> rafraichir;  // after Annuler
    std::function<void()> sonner;      // the payment is recorded
    std::function<void()> ouvrirRecu;  // once the dialog is closed
  };
  // historique: the pupil's payment rows as gathered at opening; anneeCourante: the preference
  // `annee` read then (the serving post's paid total follows it).
  DialoguePaiementReseau(QWidget* ecran, Registre registre, Row apprenant, Rows historique,
                         QString anneeCourante);

  QLineEdit* champ(const QString& nom) const;
  QComboBox* modes() const { return _modes; }
  QPushButton* boutonEnregistrer() const { return _enregistrer; }
  const Rows& historique() const { return _historique; }

  QDialog* choisirFrais();
  QDialog* choisirAnnee();
  QCoro::Task<> choisirDate();
  QCoro::Task<> enregistrer();
  // The history as an A4 PDF, its rows flowing onto further pages; gives the file written.
  QString imprimerHistorique();
  static QByteArray historiquePdf(const Rows& historique, const Row& apprenant, int* pages = nullptr);

 Q_SIGNALS:
  void enregistrementFini(bool ecrit);

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void message(const QString& texte);
  // The branch's live rows of `table` for a sheet; nothing when there are none (`vide` said) or the read
  // failed (its error said).
  std::optional<Rows> lireReference(const char* table, const QString& vide);

  QPointer<QWidget> _ecran;
  Registre _registre;
  Row _apprenant;
  Rows _historique;
  QString _anneeCourante;
  QLineEdit *_libelle, *_code, *_montant, *_date, *_payePar, *_telephone, *_annee;
  QComboBox* _modes;
  QTableWidget* _table;
  QPushButton* _enregistrer;
};
