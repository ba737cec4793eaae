#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "depenses/approvision_caisse.h"

class BoutonOccupe;
class ChampSuggestions;
class QLineEdit;
class QVBoxLayout;

// The sheet "Nouvelle Entrée" of the cash-entries screen: one opening, one entry.
class ApprovisionCaisseSheet : public QDialog {
  Q_OBJECT
 public:
  // What the sheet reads from the screen that opens it when it needs it (the screen may still be
  // loading its lists), and what it tells it; a save under way outlives the sheet.
  struct Lien {
    std::function<ContexteApprovision()> contexte;
    std::function<QStringList()> modesPaiement;
    std::function<QStringList()> categories;
    std::function<void(const QString& categorie)> retenirCategorie;
    std::function<void()> recharger;     // the entry is written
    std::function<void()> lancerEnvois;  // its voucher is printed
  };
  ApprovisionCaisseSheet(QWidget* ecran, Lien lien);
  void ouvrir();

  QLineEdit* champ(const QString& nom) const;
  ChampSuggestions* client() const { return _client; }
  ChampSuggestions* libelle() const { return _libelle; }
  BoutonOccupe* bouton() const { return _enregistrer; }
  bool factureVisible() const;

  void choisirCategorie(const QString& categorie);
  QCoro::Task<> choisirParmi(QString nomChamp, QString titre, QStringList valeurs);
  QCoro::Task<> enregistrer();

 private:
  QLineEdit* ajouterChamp(const QString& nom, const QString& libelle, bool lectureSeule);

  QPointer<QWidget> _ecran;
  Lien _lien;
  ChampSuggestions* _client = nullptr;
  ChampSuggestions* _libelle = nullptr;
  BoutonOccupe* _enregistrer = nullptr;
  QWidget* _ligneFacture = nullptr;
  QVBoxLayout* _col = nullptr;
};
