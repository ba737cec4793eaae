#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;

namespace rapportDepenses {

// "Rapport des dépenses": four quick periods, a range picker and the period chosen, today to today
// at first. Accepted by "Générer".
class DialoguePeriode : public QDialog {
  Q_OBJECT
 public:
  explicit DialoguePeriode(QWidget* parent);
  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  // "today", "week", "month" or "year", ending now.
  void appliquerPuce(const QString& cle);
  void setPeriode(QDate debut, QDate fin);

 private:
  void afficher();
  QDate _debut, _fin;
  QLabel* _periode;
};

// The period, or nothing when the dialog is cancelled or dismissed.
QCoro::Task<std::optional<std::pair<QDate, QDate>>> choisirPlageDates(QPointer<QWidget> ecran);
// Builds the report of the period and offers it; failures are only logged. Completes once the
// action dialog is done, with the working copy's path (empty when the report failed).
QCoro::Task<QString> _openDepensesReport(QPointer<QWidget> ecran, QDate debut, QDate fin, QString idSuc,
                                         QString nomSuc);
// The menu entry: the period, then the report over the screen.
QCoro::Task<> lancer(QPointer<QWidget> ecran, QString idSuc, QString nomSuc);

// What the dialog offered once a report is written lets the user do with the file.
enum class ActionFichier { Aucune, Partager, Afficher, Sauvegarder, Fermer };
// The dialog `nom` over the screen with `titre`, `texte` and one button per action, in that order;
// each button closes it first. Aucune when it is dismissed.
QCoro::Task<ActionFichier> choisirAction(QPointer<QWidget> ecran, QString nom, QString titre, QString texte,
                                         QList<ActionFichier> actions);
// Copies the file into the documents' "Quovane" folder as "<prefixe>_yyMMdd_HHmmss.pdf"; a second
// copy within the same second replaces the first. Empty when it cannot.
QString sauvegarderCopie(const QString& fichier, const QString& prefixe);
// Writes "<prefixe>_<ms since 1970>.pdf" in the temporary folder; throws when it cannot.
QString ecrireTemporaire(const QByteArray& octets, const QString& prefixe);

// "RapportDepenses" (arguments idSuc and nomSuc; all branches without them): the report's flow
// started over the screen that opened it, which stays in place.
void enregistrerPage();

}  // namespace rapportDepenses
