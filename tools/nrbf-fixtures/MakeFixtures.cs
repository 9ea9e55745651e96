// Writes save-file fixtures with the runtime's own binary formatter, and reads files back to
// check that the runtime accepts what the game writes. Build and run (mono):
//   mcs -out:Assembly-CSharp.exe MakeFixtures.cs && mono Assembly-CSharp.exe write DIR
//   mono Assembly-CSharp.exe read FILE         (prints the record)
// The assembly must be called Assembly-CSharp: the stored files name that library.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

[Serializable]
public class MotorbikeData {
    public string name;
    public int model;
    public int price;
    public MotorbikeData(string n, int m, int p) { name = n; model = m; price = p; }
}

[Serializable]
public class Data {
    public int version;
    public bool setup;
    public int money;
    public float taxes;
    public List<MotorbikeData> userMotorbikes;
    public List<MotorbikeData> stockMotorbikes;
    public string lastUsedMotorbike;
    public float showButton1Count;
    public float showButton2Count;
    public bool showButton2;
    public float showButton8Count;
    public string[] showButton8List;
    public float showButton9Count;
    public float touchJoystickCount;
    public int count;
    public string lastAdsTime;
    public string block;
    public bool doorButton;
    public bool wellcomePanel;
    public bool button1Info;
    public bool button2Info;
    public bool button8Info;
    public bool button9Info;
}

[Serializable]
public class OutdoorDatabase {
    public List<string> images;
}

public static class Program {
    static List<MotorbikeData> Stock() {
        return new List<MotorbikeData> {
            new MotorbikeData("MT1", 0, 1000), new MotorbikeData("MT2", 1, 2000),
            new MotorbikeData("MT3", 2, 3000), new MotorbikeData("BCM1", 3, 500),
            new MotorbikeData("CR1", 4, 5000), new MotorbikeData("CR2", 5, 7000),
            new MotorbikeData("CR3", 6, 10000) };
    }

    static Data Fresh(int version) {
        var d = new Data();
        d.version = version;
        d.taxes = 0.9f;
        d.userMotorbikes = new List<MotorbikeData>();
        d.stockMotorbikes = Stock();
        d.lastUsedMotorbike = "";
        d.showButton8List = new string[0];
        d.lastAdsTime = "";
        d.block = "";
        return d;
    }

    static void Save(object o, string file) {
        using (var s = File.Create(file)) new BinaryFormatter().Serialize(s, o);
    }

    static void Write(string dir) {
        Save(Fresh(58), Path.Combine(dir, "default-v58.qz"));

        // An older file: two owned vehicles that are the stock records themselves (shared objects).
        var old = Fresh(57);
        old.setup = true;
        old.money = 1234;
        old.userMotorbikes.Add(old.stockMotorbikes[0]);
        old.userMotorbikes.Add(old.stockMotorbikes[4]);
        old.lastUsedMotorbike = "CR1";
        old.showButton8List = new string[] { "Tv", "Door" };
        Save(old, Path.Combine(dir, "migrate-v57.qz"));

        // A played file: every field set, nulls where the runtime allows them.
        var played = Fresh(58);
        played.setup = true;
        played.money = 98765;
        played.userMotorbikes.Add(played.stockMotorbikes[1]);
        played.userMotorbikes.Add(played.stockMotorbikes[3]);
        played.userMotorbikes.Add(new MotorbikeData("Ação", 9, 1));
        played.lastUsedMotorbike = "MT2";
        played.showButton1Count = -1; played.showButton2Count = 0.25f; played.showButton2 = true;
        played.showButton8Count = 0.5f; played.showButton8List = null;
        played.showButton9Count = 1; played.touchJoystickCount = -1; played.count = 3;
        played.lastAdsTime = "2026:12:23:4:5:6"; played.block = null;
        played.doorButton = true; played.wellcomePanel = true;
        played.button1Info = true; played.button2Info = false; played.button8Info = true; played.button9Info = true;
        Save(played, Path.Combine(dir, "played-v58.qz"));

        var db = new OutdoorDatabase();
        db.images = new List<string> { "https://pictures.example/a.png", "https://pictures.example/b.jpg",
                                       "https://pictures.example/c.png" };
        Save(db, Path.Combine(dir, "OutdoorDatabase"));
    }

    static void Read(string file) {
        object o;
        using (var s = File.OpenRead(file)) o = new BinaryFormatter().Deserialize(s);
        var db = o as OutdoorDatabase;
        if (db != null) {
            Console.WriteLine("images=" + string.Join("|", db.images) + " capacity=" + db.images.Capacity);
            return;
        }
        var d = (Data)o;
        Console.WriteLine("version=" + d.version + " setup=" + d.setup + " money=" + d.money + " taxes=" + d.taxes);
        foreach (var m in d.userMotorbikes) Console.WriteLine("user " + m.name + " " + m.model + " " + m.price);
        foreach (var m in d.stockMotorbikes) Console.WriteLine("stock " + m.name + " " + m.model + " " + m.price);
        Console.WriteLine("userCapacity=" + d.userMotorbikes.Capacity + " last=" + d.lastUsedMotorbike);
        Console.WriteLine("counts=" + d.showButton1Count + "," + d.showButton2Count + "," + d.showButton8Count + "," +
                          d.showButton9Count + "," + d.touchJoystickCount + " showButton2=" + d.showButton2);
        Console.WriteLine("list=" + (d.showButton8List == null ? "null" : string.Join("|", d.showButton8List)));
        Console.WriteLine("count=" + d.count + " ads=" + d.lastAdsTime + " block=" + d.block);
        Console.WriteLine("flags=" + d.doorButton + "," + d.wellcomePanel + "," + d.button1Info + "," + d.button2Info +
                          "," + d.button8Info + "," + d.button9Info);
    }

    public static int Main(string[] args) {
        if (args.Length == 2 && args[0] == "write") { Write(args[1]); return 0; }
        if (args.Length == 2 && args[0] == "read") { Read(args[1]); return 0; }
        Console.Error.WriteLine("usage: write DIR | read FILE");
        return 2;
    }
}
