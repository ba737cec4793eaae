#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <functional>

#include "depenses/depenses_service.h"

class BoutonOccupe;
class ChampBordereau;
class ChampSuggestions;
class SourcesFonds;
class QLineEdit;
class QPushButton;

// The bottom sheet "Ajouter une dépense" of the expenses screen: one opening, one expense.
class AjoutDepenseSheet : public QDialog {
  Q_OBJECT
 public:
  // What the sheet takes from the expenses screen that opens it and what it tells it; the screen
  // outlives a save under way, and its funding sources (`sources`) with it.
  struct Lien {
    std::function<ContexteDepenses()> contexte;
    std::function<QStringList()> modesPaiement;
    SourcesFonds* sources = nullptr;
    QString categorie, modeDefaut;  // where the form starts
    std::function<void(const QString& categorie)> retenirCategorie;
    std::function<QCoro::Task<>()> rechargerSources;
    std::function<void()> recharger;
    std::function<void()> envoyer;
  };
  AjoutDepenseSheet(QWidget* ecran, Lien lien);
  void ouvrir();

  QLineEdit* champ(const QString& nom) const;
  ChampSuggestions* motif() const { return _motif; }
  ChampSuggestions* beneficiaire() const { return _beneficiaire; }
  ChampBordereau* bordereau() const { return _bordereau; }
  BoutonOccupe* bouton() const { return _enregistrer; }
  QString travailleurIu() const { return _travailleurIu; }
  bool travailleurVisible() const;

  void choisirCategorie(const QString& libelle);
  void choisirTravailleur(const QString& nom, const QString& iu);
  void choisirMode(const QString& mode);
  QCoro::Task<> _ouvrirCategories();
  QCoro::Task<> _ouvrirTravailleurs();
  QCoro::Task<> _ouvrirModes();
  QCoro::Task<> enregistrer();

 Q_SIGNALS:
  void enregistrementTermine();

 private:
  QCoro::Task<> choisirParmi(QString nomChamp, QString titre, QStringList valeurs);
  QLineEdit* ajouterChamp(const QString& nom, const QString& libelle, bool lectureSeule);
  void occupe(bool oui);

  QPointer<QWidget> _ecran;
  Lien _lien;
  ChampSuggestions* _motif = nullptr;
  ChampSuggestions* _beneficiaire = nullptr;
  ChampBordereau* _bordereau = nullptr;
  BoutonOccupe* _enregistrer = nullptr;
  QWidget* _ligneTravailleur = nullptr;
  QString _travailleurIu;
  class QVBoxLayout* _col = nullptr;
};
