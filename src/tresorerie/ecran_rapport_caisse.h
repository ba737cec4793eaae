#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QStyle>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "tresorerie/rapport_caisse_donnees.h"

class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace pdfCaisse {
struct Colonne;
struct Entete;
}  // namespace pdfCaisse

// What both cash reports share: the period and its pickers, the user picker, the PDF written to a
// temporary file, then shown, saved or shared.
class EcranRapportCaisse : public QWidget {
 public:
  // The pickers' choices; false when the day is refused.
  void choisirDebut(QDate jour);
  bool choisirFin(QDate jour);
  void choisirUtilisateur(const QString& email);

  virtual QCoro::Task<> _savePdfToAppDirectory(QString fichier) = 0;
  bool occupe() const { return _occupe; }

 protected:
  explicit EcranRapportCaisse(QWidget* parent);

  // The filters' scrolling column while the screen is built.
  struct Corps {
    QVBoxLayout* racine;
    QScrollArea* zone;
    QWidget* widget;
    QVBoxLayout* col;
  };
  // The bar, then the column opened with the two dates.
  Corps ouvrirCorps(const QString& nomRetour, std::function<void()> retour);
  QLineEdit* filtre(const Corps& c, const QString& libelle, const QString& nom, QStyle::StandardPixmap icone,
                    std::function<void()> action);
  // The user picker, then "Générer le Rapport PDF" after a gap, in the screen's own kind of button.
  template <class Bouton>
  Bouton* filtreUtilisateurEtPdf(const Corps& c, std::function<void()> choisirUtilisateur) {
    _champUtilisateur = filtre(c, QStringLiteral("Utilisateur"), QStringLiteral("champUtilisateur"),
                               QStyle::SP_DirHomeIcon, std::move(choisirUtilisateur));
    auto* pdf = new Bouton(QStringLiteral("Générer le Rapport PDF"), c.widget);
    placerBoutonPdf(c, pdf);
    return pdf;
  }
  void placerBoutonPdf(const Corps& c, QPushButton* pdf);
  void fermerCorps(const Corps& c);

  QCoro::Task<> _selectDateDebut();
  QCoro::Task<> _selectDateFin();
  void _showUserSelectionDialog(Rows users);
  // The treasury accounts; `choisir` runs only while the screen is still open.
  void choisirCompteDansListe(QStringList comptes, QString contexte,
                              std::function<void(const QString&)> choisir);
  QCoro::Task<> _showPdfOptionsDialog(QString fichier, QString periode);

  // True, with the notice shown, while a date or the user is missing.
  bool criteresManquants();
  // The report's working copy, in place of the one of an earlier run; throws when it cannot be written.
  static QString ecrirePdf(const QByteArray& octets);
  // A dated copy in the documents folder; throws when it cannot be made.
  static QString copierDansDocuments(const QString& fichier);
  void afficherPdf(const QString& chemin);

  static pdfCaisse::Entete entetePdf(const QString& periode, const QString& caissier);
  // Entry, exit and balance of each currency.
  static void colonnesDevises(const QStringList& devises, QList<pdfCaisse::Colonne>& colonnes,
                              QStringList& entetes);
  static void totauxDevises(const QStringList& devises, const TotauxRapport& totaux, QStringList& ligne);

  std::optional<QDate> _debut;
  std::optional<QDate> _fin;
  bool _occupe = false;
  QLineEdit* _champDebut = nullptr;
  QLineEdit* _champFin = nullptr;
  QLineEdit* _champUtilisateur = nullptr;
};
