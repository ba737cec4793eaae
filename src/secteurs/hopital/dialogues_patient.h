#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QDialog;
class QListWidget;
class QPlainTextEdit;

// A clinical note of the consultation form: a few lines of text that, while typed, lists what
// earlier consultations held in the same column; a choice replaces the whole text.
class ChampClinique : public QWidget {
  Q_OBJECT
 public:
  ChampClinique(const QString& libelle, const QString& colonne, QWidget* parent = nullptr);
  QString texte() const;
  void setTexte(const QString& t);
  QPlainTextEdit* editeur() const { return _editeur; }
  QListWidget* liste() const { return _liste; }
  QString colonne() const { return _colonne; }

 private:
  void chercher();
  QCoro::Task<> _chercher(QString texte, int demande);
  QString _colonne;
  QPlainTextEdit* _editeur;
  QListWidget* _liste;
  bool _choixEnCours = false;
  int _demande = 0;  // the latest lookup: an older answer is dropped
};

// The patient register's dialogs for one patient. Each opens over `ecran` with the patient's values
// and does the rest itself: writing, uploads, receipt hand-over and the next screen by name.
namespace patientsHopital {
// The consultation form; returns at once with the dialog shown.
QDialog* AlertConsultations(QWidget* ecran, const QString& iu, const QString& nom, const QString& prenom,
                            const QString& telephone);
// A further payment on the patient's last consultation; completes when the dialog closes.
QCoro::Task<> paiement(QWidget* ecran, QString nom, QString prenom, QString consultation, QString iu,
                       double cout, double paye);
// Admission to a free bed; completes when the dialog closes, true when the patient was admitted.
QCoro::Task<bool> hospitaliser(QWidget* ecran, QString nom, QString prenom, QString iu);
// The click sound of a recorded payment; a failure is only shown.
void jouerSonClic(QWidget* ecran);
// An appointment with one of the branch's doctors; completes when the dialog closes.
QCoro::Task<> rendezvous(QWidget* ecran, QString telephone, QString nom, QString prenom, QString iu);
// The one doctor picker of the hospital forms: the branch's live doctors in a sheet headed `titre`,
// each shown as nom, `separateur`, prenom; a tap hands over "nom prenom" and the doctor's iu. With
// no doctor, "Aucun médecin disponible." and nothing else.
void choisirMedecin(QWidget* sur, const QString& titre, const QString& separateur,
                    std::function<void(const QString& nom, const QString& iu)> choix);
}  // namespace patientsHopital
