#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QPointer>

class ApprovisionCaissePage;
class BoutonOccupe;
class ChampSuggestions;
class QLineEdit;
class QVBoxLayout;

// The sheet "Nouvelle Entrée" of the cash-entries screen: one opening, one entry.
class ApprovisionCaisseSheet : public QDialog {
  Q_OBJECT
 public:
  explicit ApprovisionCaisseSheet(ApprovisionCaissePage* ecran);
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

  QPointer<ApprovisionCaissePage> _ecran;
  ChampSuggestions* _client = nullptr;
  ChampSuggestions* _libelle = nullptr;
  BoutonOccupe* _enregistrer = nullptr;
  QWidget* _ligneFacture = nullptr;
  QVBoxLayout* _col = nullptr;
};
