// The component of the form: its lines written as a table file, and a
// table file read back into them.
#pragma once

#include "Classes.h"
#include "commands.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvane {

class TRPLKorvane : public platform::TComponent {
public:
    explicit TRPLKorvane(platform::TComponent* owner);
    ~TRPLKorvane() override;

    const platform::TStrings& liste() const { return *fliste; }
    void setListe(const platform::TStrings& lines);
    // A list about to be dropped is taken over rather than copied.
    void setListe(platform::TStringList&& lines);

    const std::string& FileName() const { return fFileName; }
    void setFileName(const std::string& name) { fFileName = name; }

    // Actions: writing true runs them; they always read as false.
    bool convert() const { return fconvert; }
    void setConvert(bool value);
    bool load() const { return fload; }
    void setLoad(bool value);

    // Where the lines of liste stood in their file, for the notices of a
    // convert; none numbers them by their attached line or their place.
    void setPlaces(KeptPlaces places) { fplaces = std::move(places); }
    // What the last convert noticed of lines it stored otherwise than they read.
    const std::vector<Notice>& notices() const { return fnotices; }

    const std::string& moyenne() const { return fmoyenne; }
    void setMoyenne(const std::string& value) { fmoyenne = value; }

private:
    std::unique_ptr<platform::TStringList> fliste;
    std::string fFileName;
    bool fconvert;
    bool fload;
    std::string fmoyenne;
    KeptPlaces fplaces;
    std::vector<Notice> fnotices;
};

}  // namespace korvane
